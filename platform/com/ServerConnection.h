#pragma once

class QDBusConnection;

// The local server's side of its bus connection.
namespace platform::com {

// Prepares the connection a server answers its clients on, before it takes
// its name. libdbus stops reading a connection while the messages it has
// received and not yet freed pass 63 MiB, and resumes from the thread that
// frees the last of them; QtDBus ignores a resume that does not come from its
// own connection thread, and a message is freed on the thread of the object
// it was delivered to. One large call would so end the server's reading for
// good. That throttle is lifted: the server answers each message as it
// arrives and keeps nothing of one it refuses, and libdbus takes no single
// message over 128 MiB.
void prepareServerConnection(const QDBusConnection& bus);

} // namespace platform::com
