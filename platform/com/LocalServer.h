#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// The main program's side of the out-of-process upload server: objects
// created by ProgID on the server reached over the session bus, whose
// well-known name is owned while the server runs. The first creation starts
// the server (the zembracom executable next to this program) when nobody owns
// the name.
namespace platform::com {

// A counted reference to an object of the local server; releasing the last
// reference releases the object on the server.
class RemoteObject final {
public:
    explicit RemoteObject(QString path);
    ~RemoteObject();
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }

    // Hands the object a job: its name and then any number of arguments,
    // each a dynamic value (text, whole numbers, Booleans, doubles). Returns
    // once the server has queued it. A refusal by the server raises error 429
    // (no timer) or 5.
    template <class... Args> void CallClassFunction(const QString& strFunction, const Args&... args) {
        callClassFunction(strFunction, QVariantList{QVariant::fromValue(args)...});
    }
    void callClassFunction(const QString& strFunction, const QVariantList& args);

    // Calls a member of the object directly and waits for its result (an
    // upload function, for instance); errors raise error 5.
    QVariant call(const QString& member, const QVariantList& args, int timeoutMs = 25000);

    [[nodiscard]] QString strAuthURL() const;
    void setStrAuthURL(const QString& value);

    // Releases the object now; later calls raise error 91.
    void Release();

private:
    QString path_;
};

// Creates an object of the local server; error 429 when the server cannot be
// started or does not publish the class.
[[nodiscard]] std::shared_ptr<RemoteObject> CreateRemoteObject(const QString& progId);

// The executable started when the server is not running (default: zembracom
// next to this program) and how long its name is waited for.
void setLocalServerExecutable(const QString& path);
void setLocalServerStartTimeout(int ms);

// Whether the server's name is owned ("the window titled ZembraCom exists").
[[nodiscard]] bool localServerRunning();

// The close message: Close() on the server when it runs, nothing otherwise.
void closeLocalServer();

} // namespace platform::com
