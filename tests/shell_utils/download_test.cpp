// Downloads from a small HTTP server that the test runs on a thread of its own, on the loopback address.
#include <winsock2.h>
#include <ws2tcpip.h>
#include "host_utils/shell_utils.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// What the server answers for one path.
struct Answer {
    int status;
    std::string body;
};

// Serves the answers it was given, 404 with a small page for any other path, one request per connection.
// Its answers are set before start; it counts the requests on its own thread for the test to read.
class LoopbackServer {
public:
    // Binds and listens before the thread exists, so a client may connect as soon as this returns
    // true: the connection waits in the backlog until the first accept. url() depends on the port
    // found here.
    bool start()
    {
        WSADATA wsa;
        if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
            return false;
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;   // any free port, so that test programs running at once do not collide
        int size = sizeof(address);
        // getsockname replaces the requested port 0 in the address with the one the system chose.
        if (listener == INVALID_SOCKET || bind(listener, (sockaddr*)&address, sizeof(address)) != 0 ||
            listen(listener, 8) != 0 || getsockname(listener, (sockaddr*)&address, &size) != 0)
            return false;
        port = ntohs(address.sin_port);
        thread = CreateThread(nullptr, 0, serveProc, this, 0, nullptr);
        return thread != nullptr;
    }
    // The order matters: the thread normally blocks in accept, and only closing the listener makes
    // that call fail and the loop end. Waiting first would hang. The wait also keeps the thread
    // from using this object after the fixture has destroyed it, and Winsock is released only when
    // no socket call can still be running.
    void stop()
    {
        if (listener != INVALID_SOCKET)
            closesocket(listener);   // ends the accept loop
        listener = INVALID_SOCKET;
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        thread = nullptr;
        WSACleanup();
    }
    std::wstring url(const std::string& path) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(port) + std::wstring(path.begin(), path.end());
    }

    // The server thread reads this map without a lock, so it must not change between start and
    // stop.
    std::map<std::string, Answer> answers;
    // Atomic because the test reads it while the server thread may be running.
    std::atomic<int> requests{0};

private:
    static DWORD WINAPI serveProc(void* self)
    {
        ((LoopbackServer*)self)->serve();
        return 0;
    }
    // Handles one client at a time; others wait in the listener's backlog until the current one is
    // closed.
    void serve()
    {
        for (;;) {
            SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            answer(client);
            // Ends the sending side before the close, so that the client sees an orderly end after
            // the last queued bytes.
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }
    static const char* reasonOf(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 410: return "Gone";
        case 500: return "Internal Server Error";
        }
        return "Other";
    }
    void answer(SOCKET client)
    {
        std::string request;
        char chunk[4096];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers. A request body is not awaited, which is enough for GET. A client that leaves
        // earlier gets no answer and is not counted.
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(client, chunk, sizeof(chunk), 0);
            if (got <= 0)
                return;
            request.append(chunk, got);
        }
        // Counted before anything is sent, so a client that holds the response can rely on the
        // count including its request.
        requests++;
        // The path lies between the first two spaces: in "GET /a HTTP/1.1" start is 4, the next
        // space is at 6, and substr(4, 2) gives "/a".
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        auto found = answers.find(path);
        Answer answer = found != answers.end() ? found->second : Answer{404, "<html>not here</html>"};
        // Content-Length tells the client where the body ends, also when it is 0; no-store keeps
        // the answer out of caches, so that each download has to ask the server.
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonOf(answer.status) +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(answer.body.size()) +
                               "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        response += answer.body;
        // send may accept only part of the data, so each round continues after the bytes already
        // taken.
        for (size_t sent = 0; sent < response.size();) {
            int put = send(client, response.data() + sent, (int)(response.size() - sent), 0);
            if (put <= 0)
                return;
            sent += put;
        }
    }

    SOCKET listener = INVALID_SOCKET;
    HANDLE thread = nullptr;
    int port = 0;
};

// Binary mode keeps line ends as they are. A file that cannot be opened also gives "", so a test
// that expects an empty file must check its existence separately.
std::string readBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Download : public ::testing::Test {
protected:
    // The content shifts from one 256-byte block to the next: i = 0 gives 0, while i = 256 gives
    // (1792 + 1) & 0xFF = 1, so exchanged neighbouring blocks show up in the comparison.
    void SetUp() override
    {
        // Every byte value, line ends and zeros among them, over several network reads.
        for (int i = 0; i < 300000; i++)
            content += (char)((i * 7 + i / 256) & 0xFF);
        // Paths unique to this run, so that no cache of an earlier run can answer.
        unique = "/" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
        server.answers[unique + "/data.bin"] = {200, content};
        server.answers[unique + "/empty.txt"] = {200, ""};
        server.answers[unique + "/gone.bin"] = {410, "<html>gone</html>"};
        server.answers[unique + "/forbidden.bin"] = {403, ""};
        server.answers[unique + "/failing.bin"] = {500, "<html>server error</html>"};
        ASSERT_TRUE(server.start());
        folder = folderOfExe() + L"\\downloads";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        // The server is stopped before the files go. RemoveDirectoryW removes only an empty
        // folder, so a new test file name must be added to this list; deleting a name that was not
        // created merely fails.
        server.stop();
        for (const wchar_t* name : {L"data.bin", L"empty.txt", L"error.bin", L"refused.bin"})
            DeleteFileW((folder + L"\\" + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring target(const wchar_t* name) const { return folder + L"\\" + name; }

    LoopbackServer server;
    std::string content;
    std::string unique;
    std::wstring folder;
};

TEST_F(Download, ExistingFileArrivesByteForByte)
{
    EXPECT_TRUE(downloadUrlToFile(server.url(unique + "/data.bin").c_str(), target(L"data.bin").c_str()));
    std::string got = readBytes(target(L"data.bin"));
    EXPECT_EQ(got.size(), content.size());
    EXPECT_TRUE(got == content);
    // Exactly one request: neither a probe beforehand nor a second fetch is accepted.
    EXPECT_EQ(server.requests.load(), 1);
}

TEST_F(Download, EmptyFileArrivesEmpty)
{
    EXPECT_TRUE(downloadUrlToFile(server.url(unique + "/empty.txt").c_str(), target(L"empty.txt").c_str()));
    EXPECT_TRUE(fileExists(target(L"empty.txt")));
    EXPECT_EQ(readBytes(target(L"empty.txt")), "");
}

// The server answers, but with an error: that is no download, and its error page is not the file.
TEST_F(Download, ErrorStatusGivesFalseAndNoFile)
{
    // "/missing.bin" has no entry and so gets the 404 page. "/forbidden.bin" has an empty body, so
    // the status has to decide, not the presence of content.
    for (const char* path : {"/missing.bin", "/gone.bin", "/forbidden.bin", "/failing.bin"}) {
        int requestsBefore = server.requests.load();
        EXPECT_FALSE(downloadUrlToFile(server.url(unique + path).c_str(), target(L"error.bin").c_str())) << path;
        EXPECT_EQ(server.requests.load(), requestsBefore + 1) << path << ": the server was asked";
        EXPECT_FALSE(fileExists(target(L"error.bin"))) << path << ": left a file of "
                                                       << readBytes(target(L"error.bin")).size() << " bytes";
        // Removes what a failed expectation may have left, so that the next path is judged on its
        // own.
        DeleteFileW(target(L"error.bin").c_str());
    }
}

TEST_F(Download, NoListenerGivesFalse)
{
    // A port bound but not listening refuses connections, and nobody else can take it meanwhile.
    SOCKET bound = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // These socket calls need no WSAStartup of their own, because the server started in SetUp
    // holds Winsock open until TearDown.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    ASSERT_EQ(bind(bound, (sockaddr*)&address, sizeof(address)), 0);
    ASSERT_EQ(getsockname(bound, (sockaddr*)&address, &size), 0);
    std::wstring url = L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port)) + L"/data.bin";
    EXPECT_FALSE(downloadUrlToFile(url.c_str(), target(L"refused.bin").c_str()));
    EXPECT_FALSE(fileExists(target(L"refused.bin")));
    closesocket(bound);
}

TEST_F(Download, BadUrlGivesFalse)
{
    EXPECT_FALSE(downloadUrlToFile(L"not a url", target(L"data.bin").c_str()));
    // This address is well formed, unlike the one before, but port 0 cannot be connected to, so
    // the failure comes at a later stage.
    EXPECT_FALSE(downloadUrlToFile(L"http://127.0.0.1:0/data.bin", target(L"data.bin").c_str()));
    EXPECT_FALSE(fileExists(target(L"data.bin")));
}

TEST_F(Download, MissingTargetFolderGivesFalse)
{
    std::wstring nowhere = folder + L"\\no_such_folder\\data.bin";
    EXPECT_FALSE(downloadUrlToFile(server.url(unique + "/data.bin").c_str(), nowhere.c_str()));
    EXPECT_FALSE(fileExists(nowhere));
    // The download must not create the missing folder either.
    EXPECT_FALSE(fileExists(folder + L"\\no_such_folder"));
}

}  // namespace
