// Qt's application object: the host's when it has one, else ours, made once on first use and
// never deleted; and the event loops, wake-ups and screen the core asks about.
#include <dlfcn.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <string>

#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/DisplayProbe.h"
#include "platform/ui/qt/QtWindow.h"

namespace corvantix::ui::native {

namespace {

bool ready = false;

// Qt keeps code of ours (the queued calls, the wake timer's slot) and Qt's own libraries keep
// state behind the application object, which lives on; so once Qt is in use, the library that
// holds this layer stays loaded for the life of the process, whatever the host unloads.
void keepLibraryLoaded() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&keepLibraryLoaded), &info) || !info.dli_fname) return;
  if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(self);
}

bool hostApplicationUsable() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  return application && application->thread() == QThread::currentThread();
}

// Ours when the host had none; never deleted, since the plug-in may be loaded again.
QApplication* processApplication = nullptr;

// The display can go between the probe and Qt's own connection, and Qt would then end the whole
// process. With offscreen as its fallback Qt comes up anyway, and the dialogs cannot open.
void createApplication(const std::string& platform) {
  static std::string platformName = platform == "offscreen" ? platform : platform + ";offscreen";
  static char program[] = "corvantix";
  static char platformOption[] = "-platform";
  static char* arguments[] = {program, platformOption, platformName.data(), nullptr};
  static int argumentCount = 3;
  processApplication = new QApplication(argumentCount, arguments);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace

bool open() {
  if (ready) return true;
  if (processApplication) return false;  // ours came up without its display, for good
  if (QCoreApplication::instance()) {
    ready = hostApplicationUsable();
  } else if (const std::optional<std::string> platform = qt::reachablePlatform()) {
    createApplication(*platform);
    qt::releaseProbeConnection();
    // The platform as asked for, options ("offscreen:configfile=...") aside.
    ready = QGuiApplication::platformName().toStdString() == platform->substr(0, platform->find(':'));
  }
  if (ready) keepLibraryLoaded();
  return ready;
}

void runLoop(Dialog& dialog) {
  QEventLoop loop;
  qt::windowOf(dialog)->loop = &loop;
  loop.exec(QEventLoop::DialogExec);
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->loop = nullptr;
}

void quitLoop(Dialog& dialog) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (window && window->loop) window->loop->quit();
}

// Receives the one queued event that stands for the layer's posted messages, so they run in the
// event loop's order, after whatever Qt has queued before them.
class PostedMessagesPump : public QObject {
 public:
  bool pending = false;
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    pending = false;
    processPostedMessages();
    return true;
  }
};

void schedulePosted() {
  static PostedMessagesPump* pump = nullptr;
  if (!QCoreApplication::instance()) return;
  if (!pump) pump = new PostedMessagesPump;  // lives as long as the application
  if (pump->pending) return;
  pump->pending = true;
  QCoreApplication::postEvent(pump, new QEvent(QEvent::User));
}

void scheduleWake(int64_t delayMs) {
  static QTimer* wake = nullptr;
  if (!QCoreApplication::instance()) return;
  if (!wake) {
    wake = new QTimer;  // lives as long as the application
    wake->setSingleShot(true);
    wake->setTimerType(Qt::PreciseTimer);
    QObject::connect(wake, &QTimer::timeout, [] { processDueTimers(); });
  }
  if (delayMs < 0) {
    wake->stop();
  } else {
    wake->start(int(std::min<int64_t>(delayMs, INT32_MAX)));
  }
}

ScreenMetrics screenMetrics() {
  ScreenMetrics metrics;
  if (!open()) return metrics;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    metrics.width = screen->geometry().width();
    metrics.height = screen->geometry().height();
  }
  metrics.captionButtonWidth = QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
  return metrics;
}

}  // namespace corvantix::ui::native
