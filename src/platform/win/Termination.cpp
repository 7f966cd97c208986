// Windows asks every top-level window before a log-off or shut-down
// (WM_QUERYENDSESSION): the program then closes like "終了", saving first.
#include "Termination.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <windows.h>

namespace Platform {
namespace {

class EndSessionFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    EndSessionFilter(QObject *context, std::function<void()> close) : QObject(context), m_close(std::move(close))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EndSessionFilter() override
    {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (type != "windows_generic_MSG" || msg->message != WM_QUERYENDSESSION)
            return false;
        m_close();
        // Saved and closed: the session may end. A box still waiting for an
        // answer holds the close back, so the session must wait too, or the
        // program would be ended before it saves.
        *result = anyWindowOpen() ? FALSE : TRUE;
        return true;
    }

private:
    static bool anyWindowOpen()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->isVisible()) return true;
        return false;
    }

    std::function<void()> m_close;
};

}  // namespace

void closeOnTermination(QObject *context, std::function<void()> close)
{
    new EndSessionFilter(context, std::move(close));
}

}  // namespace Platform
