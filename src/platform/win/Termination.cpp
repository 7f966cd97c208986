// Windows asks every top-level window before a log-off or shut-down
// (WM_QUERYENDSESSION): the program then closes like "終了", saving first,
// unless it waits for an answer in a box.
#include "Termination.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace Platform {
namespace {

class EndSessionFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    EndSessionFilter(QObject *context, std::function<bool()> closeOrRefuse)
        : QObject(context), m_closeOrRefuse(std::move(closeOrRefuse))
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
        // Saved and closed: the session may end. A box waiting for an answer
        // refuses it instead: the program stays as it was, and the answer
        // later does only what the box asks.
        *result = m_closeOrRefuse() ? TRUE : FALSE;
        return true;
    }

private:
    std::function<bool()> m_closeOrRefuse;
};

}  // namespace

void closeOnTermination(QObject *context, std::function<void()>, std::function<bool()> closeOrRefuse)
{
    new EndSessionFilter(context, std::move(closeOrRefuse));
}

}  // namespace Platform
