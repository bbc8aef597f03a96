// The connection manager, on the I/O thread: attempts and their time-out, Engine.IO heartbeat,
// the root-namespace handshake, back-off between attempts, and every report to the inbox.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sio/client.h>

#include "backoff.h"
#include "direct_writer.h"
#include "engine_packet.h"
#include "inbox.h"
#include "transport.h"
#include "url.h"

namespace sio::detail {

class Manager {
  public:
    Manager(boost::asio::io_context& io, ServerUrl url, Options options, Inbox& inbox,
            boost::asio::ssl::context* tls, DirectWriter* direct);

    // Each runs on the I/O thread. generation: the frame thread's count of open()/close() calls,
    // stamped on every report so that the frame thread can drop reports of an older run.
    void open(std::uint64_t generation);
    void close(std::uint64_t generation);
    void emit(std::string frame);
    // Writes what a direct write of the frame thread left over.
    void flushDirect();
    // The frame thread found an event of transport `epoch` malformed: that connection goes like
    // one that sent any other malformed packet.
    void parseError(std::uint64_t epoch, const std::string& detail);
    // Closes like close() but reports nothing more.
    void shutdown();

  private:
    void startAttempt();
    void attemptFailed(const std::string& detail);
    void drop(const char* reason, const std::string& detail);
    void reconnect();
    void stopTransport();

    void handleFrame(std::string_view frame);
    void handleOpen(std::string_view data);
    void handleMessage(std::string_view text);
    bool overflowing() const;
    void overflow();
    void resetPingTimer();

    void setState(ManagerState state);
    void push(InboxEntry entry);
    void flushReports();
    // Holds back the reports made during its life and hands them over together (nests).
    class ReportBatch {
      public:
        explicit ReportBatch(Manager& m);
        ~ReportBatch();
        ReportBatch(const ReportBatch&) = delete;
        ReportBatch& operator=(const ReportBatch&) = delete;

      private:
        Manager& m_;
        bool outer_;
    };
    void report(InboxEntry::Kind kind, std::string text = {}, Json value = nullptr,
                std::string_view eventText = {});

    boost::asio::io_context& io_;
    ServerUrl url_;
    Options options_;
    std::string target_;
    Inbox& inbox_;
    boost::asio::ssl::context* tls_;
    DirectWriter* direct_;
    Backoff backoff_;

    boost::asio::steady_timer connectTimer_;
    boost::asio::steady_timer pingTimer_;
    boost::asio::steady_timer reconnectTimer_;

    std::shared_ptr<Transport> transport_;
    // Bumped whenever the current transport changes, so that late timer and transport callbacks
    // of an earlier one are ignored.
    std::uint64_t epoch_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t eventSeq_ = 0;
    bool reporting_ = true;
    bool batching_ = false;
    InboxChunk pending_;
    ManagerState state_ = ManagerState::closed;
    bool engineOpen_ = false;
    bool connected_ = false;
    OpenInfo openInfo_;
    std::vector<std::string> sendBuffer_;
};

}  // namespace sio::detail
