#pragma once

#include <QString>
#include <functional>

class ObjectHost;

// What an object's bus face asks of the server that published it: to hand
// work over to the object and to release it. The server implements it; the
// face knows nothing else of the server.
class ObjectWork {
public:
    // Why work handed to an object was not taken.
    enum class Refusal { None, TooMuchText, NoThread };

    // Hands a piece of work carrying `text` characters to the object, to run
    // on its lent thread once it has one. A refusal leaves nothing queued.
    // `refuse` answers for work that waited and then got no thread.
    virtual Refusal post(const QString& path, std::function<void(ObjectHost&)> work,
                         std::function<void()> refuse, qsizetype text) = 0;

    // A client's release (or the server's own on Close / a vanished client):
    // the object leaves the bus at once; work it was handed still runs.
    virtual void releaseObject(const QString& path) = 0;

protected:
    ~ObjectWork() = default;
};
