/*
 * Accepts connections and answers requests through a chain of asynchronous handlers, run by one
 * thread in io.run(). Accept starts a Connection and queues itself again; a Connection goes from
 * Read to the timer to Write and back to Read. With one thread running the handlers, connections
 * need no locks; the connection counter is atomic because callers read it from outside.
 */
#include "delayed_answers.hpp"

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// One connection: read a request, wait, write the prepared answer, again until the client ends.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, const std::string& answer, std::chrono::milliseconds delay)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), answer_(answer), delay_(delay) {}

  void Read() {
    // A parser takes a single message, so each request gets a new one; buffer_ stays, as it may
    // already hold bytes of the next request.
    parser_.emplace();
    // The handlers' shared_ptr keeps the connection alive; once a handler returns without starting
    // another operation, it is destroyed and its socket closes.
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->keepAlive_ = self->parser_->get().keep_alive();
      self->timer_.expires_after(self->delay_);
      self->timer_.async_wait([self](beast::error_code waited) {
        if (!waited) self->Write();
      });
    });
  }

 private:
  void Write() {
    asio::async_write(socket_, asio::buffer(answer_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec && self->keepAlive_) self->Read();
    });
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  const std::string& answer_;
  std::chrono::milliseconds delay_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool keepAlive_ = true;
};

}  // namespace

struct DelayedAnswers::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::string answer;
  std::chrono::milliseconds delay;
  std::atomic<int> connections{0};
  std::thread thread;

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      ++connections;
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<Connection>(std::move(socket), answer, delay)->Read();
      Accept();
    });
  }
};

DelayedAnswers::DelayedAnswers(std::string body, std::chrono::milliseconds delay) : impl_(std::make_unique<Impl>()) {
  impl_->answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body;
  impl_->delay = delay;
  // Queued before the thread starts, because run() returns at once when it has no work.
  impl_->Accept();
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

DelayedAnswers::~DelayedAnswers() {
  // Ends run() without waiting for pending timers; the join then keeps Impl alive until no handler
  // can touch it.
  impl_->io.stop();
  impl_->thread.join();
}

std::string DelayedAnswers::Address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

int DelayedAnswers::Connections() const { return impl_->connections; }

}  // namespace bench
