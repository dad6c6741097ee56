#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.hpp"
#include "RawConnection.hpp"

namespace velk::devserver {
namespace {

using testing::RawConnection;

// How many threads and open descriptors the process has now.
std::size_t threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) {
            return std::stoul(line.substr(8));
        }
    }
    return 0;
}

std::size_t openFileCount() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// Waits (a bounded while, for threads that are winding down) until the count is at most the bound; the last count.
std::size_t settledAtMost(const std::function<std::size_t()>& count, std::size_t bound) {
    std::size_t now = count();
    for (int tries = 0; tries < 2000 && now > bound; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = count();
    }
    return now;
}

const std::string kConfigRequest =
    "GET /feedback/api/config HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) + "\r\n\r\n";

TEST(DevServerSlowClientsTest, SlowClientsSpreadOverLocalAddressesGiveWayToANormalRequest) {
    DevServer::Options options;
    options.maxConnections = 48;
    options.maxPeerConnections = 30;
    options.headSeconds = 60;  // no deadline frees a slot while the test runs: only giving way does
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    const std::size_t threadsBefore = threadCount();
    const std::size_t filesBefore = openFileCount();

    // Any local process may bind these; each address stays within its own share, together far beyond the total.
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    constexpr int kPerAddress = 30;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kPerAddress; ++i) {
        for (const char* address : addresses) {
            auto& connection = *slow.emplace_back(std::make_unique<RawConnection>(server.port(), address));
            ASSERT_TRUE(connection.connected()) << address;
            // A whole head and the start of a body that is far from whole: a byte, or enough for the server to be
            // reading it.
            connection.send(i % 2 ? "POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n{"
                                  : "PUT /storage/P1/2.0/s.bin HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n" +
                                        std::string(20'000, 'x'));
        }
    }
    RawConnection normal(server.port());
    ASSERT_TRUE(normal.connected());
    normal.send(kConfigRequest);
    auto reply = normal.readToEnd();  // within the connection's guard time, far below any slow client's deadline
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << reply->substr(0, 100);
    EXPECT_TRUE(slow.front()->closedWithin(20'000)) << "the oldest slow request did not give way";
    EXPECT_FALSE(slow.back()->closedWithin(0)) << "the newest slow request was cut";

    // A thread for each held request at most, and three descriptors (the client's, the tap's two).
    const std::size_t held = options.maxConnections;
    const std::size_t spare = 8;
    EXPECT_LE(settledAtMost(threadCount, threadsBefore + held + spare), threadsBefore + held + spare);
    const std::size_t clients = slow.size();
    EXPECT_LE(settledAtMost(openFileCount, filesBefore + clients + 3 * held + spare), filesBefore + clients + 3 * held + spare);
}

// Slow clients held at a socket each stay out of the listening queue; only those handed to the server count against
// its smaller share, and one of those gives way to a normal request.
TEST(DevServerSlowClientsTest, OnlyHandedOnRequestsGiveWayAtTheServersShare) {
    DevServer::Options options;
    options.maxConnections = 200;
    options.maxServed = 8;
    options.headSeconds = 60;  // no deadline frees a slot while the test runs: only giving way does
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    const std::size_t threadsBefore = threadCount();

    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    std::vector<std::unique_ptr<RawConnection>> dribbling;  // a byte of body: never handed on
    std::vector<std::unique_ptr<RawConnection>> handedOn;   // enough body for the server to be reading it
    for (int i = 0; i < 60; ++i) {
        const char* address = addresses[i % 3];
        auto& slow = *dribbling.emplace_back(std::make_unique<RawConnection>(server.port(), address));
        ASSERT_TRUE(slow.connected());
        slow.send("POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n{");
        if (i % 5 == 0) {
            // From one address, so that the oldest of them is the one to give way.
            auto& reading = *handedOn.emplace_back(std::make_unique<RawConnection>(server.port(), addresses[0]));
            ASSERT_TRUE(reading.connected());
            reading.send("POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) +
                         "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n[" + std::string(20'000, ' '));
        }
    }
    for (int round = 0; round < 2; ++round) {
        RawConnection normal(server.port());
        ASSERT_TRUE(normal.connected());
        normal.send(kConfigRequest);
        auto reply = normal.readToEnd();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << reply->substr(0, 100);
    }
    // Twelve handed on over a share of eight: the four oldest gave way, and a fifth to the first normal request; the
    // second took the place the first left.
    for (std::size_t i = 0; i < handedOn.size(); ++i) {
        EXPECT_EQ(handedOn[i]->closedWithin(0), i < 5) << "handed-on request " << i;
    }
    for (const auto& slow : dribbling) {
        EXPECT_FALSE(slow->closedWithin(0)) << "a request the server never heard of was cut";
    }
    const std::size_t spare = 8;
    EXPECT_LE(settledAtMost(threadCount, threadsBefore + options.maxServed + spare), threadsBefore + options.maxServed + spare);
}

// A request beyond the server's share, with every handed-on one whole, is refused at once rather than left unread.
TEST(DevServerSlowClientsTest, ARequestBeyondTheServersShareOfWholeRequestsIsAnswered503) {
    DevServer::Options options;
    options.maxServed = 1;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    server.setFault(Route::configuration, Fault::dripped(0.01));  // an answer that goes on until the server stops
    RawConnection answering(server.port());
    ASSERT_TRUE(answering.connected());
    answering.send(kConfigRequest);
    ASSERT_TRUE(answering.heardWithin(20'000));
    RawConnection next(server.port());
    ASSERT_TRUE(next.connected());
    next.send(kConfigRequest);
    auto reply = next.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.1 503")) << reply->substr(0, 100);
    EXPECT_FALSE(answering.closedWithin(0));
}

// The ports on which this process listens for TCP connections.
std::vector<int> listeningPorts() {
    std::vector<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        if (target.starts_with("socket:[")) {
            sockets.push_back(target.substr(8, target.size() - 9));
        }
    }
    std::vector<int> ports;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (state == "0A" && std::ranges::find(sockets, inode) != sockets.end()) {
                ports.push_back(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
            }
        }
    }
    return ports;
}

// A port of the server's own behind the public one would let any local process past the limits.
TEST(DevServerSlowClientsTest, TheServerListensOnlyOnItsPublicPort) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.errorMessage();
    EXPECT_EQ(listeningPorts(), std::vector<int>{server.port()});
}

TEST(DevServerSlowClientsTest, AClientThatStopsSendingAfterItsRequestGetsItsAnswerOnce) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.errorMessage();
    const std::string record = R"({"feedbackType":"FEEDBACK"})";
    struct Case {
        const char* name;
        std::string request;
    };
    const Case cases[] = {
        {"without a body", kConfigRequest},
        {"with a body", "POST /feedback/api/db HTTP/1.1\r\nHost: h\r\nX-API-Key: " + std::string(kSampleAPIKey) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(record.size()) +
                            "\r\n\r\n" + record},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection client(server.port());
        ASSERT_TRUE(client.connected());
        client.send(c.request);
        client.finishSending();
        auto reply = client.readToEnd();
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->starts_with("HTTP/1.1 200")) << reply->substr(0, 100);
    }
    EXPECT_EQ(server.records().size(), 1u);
}

}  // namespace
}  // namespace velk::devserver
