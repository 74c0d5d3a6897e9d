// Downloads from a small HTTP server that the test runs on a thread of its own, on the loopback address.
#include <winsock2.h>
#include <ws2tcpip.h>
#include "host_utils/shell_utils.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <urlmon.h>
#include <fstream>
#include <iterator>
#include <map>
#include <stdio.h>
#include <string>

namespace {

// Serves the files it was given, answers 404 for any other path, one request per connection.
class LoopbackServer {
public:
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
        if (listener == INVALID_SOCKET || bind(listener, (sockaddr*)&address, sizeof(address)) != 0 ||
            listen(listener, 8) != 0 || getsockname(listener, (sockaddr*)&address, &size) != 0)
            return false;
        port = ntohs(address.sin_port);
        thread = CreateThread(nullptr, 0, serveProc, this, 0, nullptr);
        return thread != nullptr;
    }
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

    std::map<std::string, std::string> files;
    int requests = 0;

private:
    static DWORD WINAPI serveProc(void* self)
    {
        ((LoopbackServer*)self)->serve();
        return 0;
    }
    void serve()
    {
        for (;;) {
            SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            answer(client);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }
    void answer(SOCKET client)
    {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(client, chunk, sizeof(chunk), 0);
            if (got <= 0)
                return;
            request.append(chunk, got);
        }
        requests++;
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        auto file = files.find(path);
        std::string status = file != files.end() ? "200 OK" : "404 Not Found";
        std::string body = file != files.end() ? file->second : std::string("<html>not here</html>");
        std::string response = "HTTP/1.1 " + status +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        response += body;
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
    void SetUp() override
    {
        // Every byte value, line ends and zeros among them, over several network reads.
        for (int i = 0; i < 300000; i++)
            content += (char)((i * 7 + i / 256) & 0xFF);
        // Paths unique to this run, so that no cache of an earlier run can answer.
        unique = "/" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
        server.files[unique + "/data.bin"] = content;
        server.files[unique + "/empty.txt"] = "";
        ASSERT_TRUE(server.start());
        folder = folderOfExe() + L"\\downloads";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        server.stop();
        for (const wchar_t* name : {L"data.bin", L"empty.txt", L"missing.bin", L"missing2.bin", L"refused.bin"})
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
}

TEST_F(Download, EmptyFileArrivesEmpty)
{
    EXPECT_TRUE(downloadUrlToFile(server.url(unique + "/empty.txt").c_str(), target(L"empty.txt").c_str()));
    EXPECT_TRUE(fileExists(target(L"empty.txt")));
    EXPECT_EQ(readBytes(target(L"empty.txt")), "");
}

TEST_F(Download, MissingFileFollowsThePlatformsAnswer)
{
    // What the platform itself answers for a 404, asked for another missing path of the same server.
    HRESULT platform = URLDownloadToFileW(nullptr, server.url(unique + "/missing2.bin").c_str(),
                                          target(L"missing2.bin").c_str(), 0, nullptr);
    BOOL result = downloadUrlToFile(server.url(unique + "/missing.bin").c_str(), target(L"missing.bin").c_str());
    EXPECT_EQ(result, platform == S_OK) << "URLDownloadToFileW gave 0x" << std::hex << platform;
    EXPECT_EQ(server.requests, 2);
    printf("URLDownloadToFileW for a 404: 0x%08lx, %s\n", (unsigned long)platform,
           fileExists(target(L"missing.bin")) ? ("file of " + std::to_string(readBytes(target(L"missing.bin")).size()) + " bytes").c_str() : "no file");
}

TEST_F(Download, NoListenerGivesFalse)
{
    // A port bound but not listening refuses connections, and nobody else can take it meanwhile.
    SOCKET bound = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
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
    EXPECT_FALSE(downloadUrlToFile(L"http://127.0.0.1:0/data.bin", target(L"data.bin").c_str()));
    EXPECT_FALSE(fileExists(target(L"data.bin")));
}

TEST_F(Download, MissingTargetFolderFollowsThePlatformsAnswer)
{
    std::wstring nowhere = folder + L"\\no_such_folder\\data.bin";
    HRESULT platform =
        URLDownloadToFileW(nullptr, server.url(unique + "/data.bin").c_str(), nowhere.c_str(), 0, nullptr);
    server.files[unique + "/other.bin"] = "other";
    BOOL result = downloadUrlToFile(server.url(unique + "/other.bin").c_str(), nowhere.c_str());
    EXPECT_EQ(result, platform == S_OK) << "URLDownloadToFileW gave 0x" << std::hex << platform;
    EXPECT_FALSE(fileExists(nowhere));
    printf("URLDownloadToFileW into a missing folder: 0x%08lx\n", (unsigned long)platform);
}

}  // namespace
