#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace support {

// What a WebSocket upgrade handler takes over: the connection and the request that asked.
struct Upgrade {
  boost::asio::ip::tcp::socket& socket;
  boost::beast::http::request<boost::beast::http::string_body>& request;
};

}  // namespace support
