// A session manager of the X Session Management Protocol, just enough to log a
// client off: it listens on a local ICE socket and prints
// "SESSION_MANAGER=<address>"; once a client has registered and a line
// "logoff" comes on standard input, it asks the client to save itself for a
// shutdown, allowing interaction, as a desktop's log-off does. It prints each
// step the client takes ("registered", "interact-request", "cancel-shutdown",
// "save-yourself-done <success>", "closed"), tells a client that agreed to
// die, and ends when the client's connection closes, or at end of input.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The client that "logoff" is sent to: the latest one to open a session, null before that.
SmsConn client = nullptr;
bool registered = false;
// Set by closeConnection() to end main()'s loop, which must not touch the freed connection again.
bool closed = false;
// Set once the client refuses the log-off and never cleared, so no later save in the same run
// leads to SmsDie().
bool cancelled = false;

// Flushes every line, because the reader waits on a pipe for each step as it happens.
void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Gives every client a new id, even one that names a previous one. Both strings belong to this
// side and are freed here; the reply has already been written from id. Returning 1 accepts the
// registration.
Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    std::free(previousId);
    registered = true;
    say("registered");
    return 1;
}

// Grants the interaction at once; with one client there is no other whose dialog would have to
// finish first.
void interactRequest(SmsConn conn, SmPointer, int)
{
    say("interact-request");
    SmsInteract(conn);
}

// Comes before the client's save-yourself-done, so saveYourselfDone() already sees the refusal.
void interactDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    if (cancelShutdown) {
        cancelled = true;
        say("cancel-shutdown");
    }
}

// Saves that a client asks for by itself are ignored; here they start only from "logoff".
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// A second phase normally waits until the other clients have finished their first; there are none
// to wait for.
void saveYourselfPhase2Request(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}

// Tells the client to die only if it saved successfully and did not cancel. A failed save (0) is
// printed and the client is left running.
void saveYourselfDone(SmsConn conn, SmPointer, Bool success)
{
    std::printf("save-yourself-done %d\n", int(success));
    std::fflush(stdout);
    if (success && !cancelled) // a refused log-off leaves the client running
        SmsDie(conn);
}

// The order matters: the ICE connection is fetched before SmsCleanUp() frees conn. With shutdown
// negotiation off, IceCloseConnection() closes at once instead of first asking the peer.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    closed = true;
    say("closed");
}

// The library hands over the properties and the array that holds them. Nothing here uses them, so
// each one is freed and then the array.
void setProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

// Answers with an empty list, so that a client waiting for the reply is not left hanging.
void getProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

// SMlib calls this when a client opens a session. It takes over just the callbacks whose bit is in
// the mask, so a handler added below needs its bit here too.
Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    client = conn;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Any client of this machine's local socket may connect: the socket is the test's own.
Bool acceptAnyHost(char*)
{
    return True;
}

} // namespace

int main()
{
    char error[256] = {};
    // Registers the session protocol with the ICE library, so it comes before listening. This
    // acceptAnyHost covers the protocol's own setup; the one set on each listener below covers the
    // ICE connection beneath it.
    if (!SmsInitialize("korvalin-test", "1.0", newClient, nullptr, acceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    std::vector<IceListenObj> local;
    std::string address;
    for (int i = 0; i < count; ++i) {
        char* id = IceGetListenConnectionString(listeners[i]);
        // Only local transports are used; other listeners are neither printed nor polled.
        if (std::strncmp(id, "local/", 6) == 0 || std::strncmp(id, "unix/", 5) == 0) {
            IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
            local.push_back(listeners[i]);
            // Several addresses are joined with commas, the form clients expect in
            // SESSION_MANAGER, for example "local/host:a,unix/host:b".
            address += (address.empty() ? "" : ",") + std::string(id);
        }
        std::free(id);
    }
    std::printf("SESSION_MANAGER=%s\n", address.c_str());
    std::fflush(stdout);

    std::vector<IceConn> connections;
    while (!closed) {
        // Rebuilt on each pass, as connections come and go. Entry 0 is standard input, then the
        // listeners, then the connections: with two listeners, connections[0] is at fds[3].
        std::vector<pollfd> fds{{0, POLLIN, 0}};
        for (IceListenObj l : local)
            fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        for (IceConn c : connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            return 1;
        // A closed input also wakes the poll; fgets() then fails and the program ends.
        if (fds[0].revents) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                return 0;
            // A "logoff" before registration is dropped, not kept for later, since client may
            // still be null. True asks for a shutdown, and SmInteractStyleAny lets the client open
            // any dialog.
            if (std::strncmp(line, "logoff", 6) == 0 && registered)
                SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        }
        for (size_t i = 0; i < local.size(); ++i)
            if (fds[1 + i].revents) {
                IceAcceptStatus status;
                if (IceConn c = IceAcceptConnection(local[i], &status))
                    connections.push_back(c);
            }
        // Handling messages can run closeConnection(), which frees the connection, so closed is
        // tested before each further step.
        for (size_t i = 0; i < connections.size() && !closed; ++i)
            if (fds[1 + local.size() + i].revents &&
                IceProcessMessages(connections[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                // The client went away without a proper close. Before any registration the
                // connection is just dropped and the wait goes on; afterwards this counts as the
                // client's end.
                IceCloseConnection(connections[i]);
                connections.erase(connections.begin() + std::ptrdiff_t(i));
                if (registered) {
                    say("closed");
                    return 0;
                }
                // The erase has moved later connections down one place, out of step with fds, so
                // the rest wait for the next pass.
                break;
            }
    }
    return 0;
}
