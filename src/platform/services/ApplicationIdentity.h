// ApplicationIdentity: the application's identifier (its package name in the app store), a
// reverse-domain name such as "io.github.crumble". The store address of the rate prompt is built
// from it.
//
// The identifier is an account setting: the game setup reads it from data/settings.json (key
// "application_id"; CRUMBLE_APPLICATION_ID overrides it) and hands it to FixedApplicationIdentity.
// Not here: reading settings, version numbers, build flavours.
#pragma once

#include <string>
#include <utility>

namespace crumble {

class ApplicationIdentity {
 public:
  virtual ~ApplicationIdentity() = default;
  [[nodiscard]] virtual const std::string& Identifier() const = 0;
};

class FixedApplicationIdentity final : public ApplicationIdentity {
 public:
  explicit FixedApplicationIdentity(std::string identifier) : identifier_(std::move(identifier)) {}
  [[nodiscard]] const std::string& Identifier() const override { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace crumble
