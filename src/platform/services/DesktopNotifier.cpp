/*
 * Loads the notification library on the first Show and calls it through function pointers kept
 * until the notifier is destroyed. Load either leaves a fully resolved, initialised table in
 * library_ or reports through Fail. Any failure, in loading or in showing, sets failed_ for good,
 * so later calls to Show return at once.
 */
#include "platform/services/DesktopNotifier.h"

#include <dlfcn.h>

#include <cstdint>
#include <utility>

#include "platform/engine/Log.h"

namespace crumble {

namespace {

// The few libnotify and GLib entry points used, declared here so that no libnotify header or
// library is needed to build: they are resolved from the library at run time.
struct GErrorView {
  // Read through a pointer the library fills in, so field order and types must match GLib's
  // GError.
  std::uint32_t domain;
  int code;
  char* message;
};
using NotifyInit = int (*)(const char*);
using NotifyUninit = void (*)();
using NotificationNew = void* (*)(const char*, const char*, const char*);
using NotificationShow = int (*)(void*, GErrorView**);
using ObjectUnref = void (*)(void*);
using ErrorFree = void (*)(GErrorView*);

const char* IconFor(const std::string& smallIcon) {
  return smallIcon == "skull" ? "face-devilish" : "emblem-favorite";
}

}  // namespace

// Cleans up from any stage of loading: uninit runs only after a successful init, and before the
// handle is closed.
struct DesktopNotifier::Library {
  void* handle = nullptr;
  NotifyInit init = nullptr;
  NotifyUninit uninit = nullptr;
  NotificationNew create = nullptr;
  NotificationShow show = nullptr;
  ObjectUnref unref = nullptr;
  ErrorFree errorFree = nullptr;
  bool initialised = false;

  ~Library() {
    if (initialised) uninit();
    // Loaded with RTLD_NODELETE: GLib must never be unmapped once its types are registered.
    if (handle) dlclose(handle);
  }
};

DesktopNotifier::DesktopNotifier(std::string applicationName, std::string library)
    : applicationName_(std::move(applicationName)), libraryName_(std::move(library)) {}

// Defined here because unique_ptr needs the complete Library type to delete it.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::Fail(const std::string& why) {
  if (!failed_)
    Warn("notifications: no desktop notification service (" + why + "); notifications are not shown");
  failed_ = true;
}

bool DesktopNotifier::Load() {
  if (library_) return true;
  auto lib = std::make_unique<Library>();
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
  lib->handle = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib->handle) {
    const char* error = dlerror();
    Fail(error ? error : libraryName_ + " not found");
    return false;
  }
  // The pointer type comes from the field passed in, so nothing checks that the name and the
  // signature belong together.
  const auto resolve = [&lib](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib->handle, name));
    return fn != nullptr;
  };
  if (!resolve(lib->init, "notify_init") || !resolve(lib->uninit, "notify_uninit") ||
      !resolve(lib->create, "notify_notification_new") || !resolve(lib->show, "notify_notification_show") ||
      !resolve(lib->unref, "g_object_unref") || !resolve(lib->errorFree, "g_error_free")) {
    Fail(libraryName_ + " lacks the calls it should have");
    return false;
  }
  if (!lib->init(applicationName_.c_str())) {
    Fail("notify_init failed");
    return false;
  }
  lib->initialised = true;
  // Handed over only once everything has succeeded, so a non-null library_ means ready to use; the
  // early returns above destroy lib and close its handle.
  library_ = std::move(lib);
  return true;
}

void DesktopNotifier::Show(const PendingNotification& notification) {
  if (failed_ || !Load()) return;
  void* n = library_->create(notification.title.c_str(), notification.body.c_str(),
                             IconFor(notification.smallIcon));
  if (!n) {
    Fail("notify_notification_new failed");
    return;
  }
  GErrorView* error = nullptr;
  const bool shown = library_->show(n, &error) != 0;
  library_->unref(n);
  if (!shown) {
    // Fail receives its own string copy of the message, and the error is freed only afterwards.
    Fail(error && error->message ? error->message : "notify_notification_show failed");
    if (error) library_->errorFree(error);
  }
}

}  // namespace crumble
