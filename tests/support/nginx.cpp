/*
 * Runs nginx in two roles: a web server that logs what it is asked, and a TLS front before another
 * port. Each constructor completes a configuration template, writes it to the server's folder and
 * launches nginx on it. Files added by serve land below www, and requests reads the access log
 * back, so the log format and its parser must change together.
 */
#include "support/nginx.h"

#include <sstream>

namespace zerb::test {
namespace {

constexpr char kCommonConfig[] = "daemon off; master_process off; pid $DIR/nginx.pid; events {}\n";

// A body is only read, and so only logged, when it is passed on: hence the second server.
constexpr char kWebConfig[] = R"(
http {
  types { text/html html; text/plain txt; image/png png; image/svg+xml svg; }
  default_type application/octet-stream;
  log_format requests '$request_method $request_uri $status $request_body';
  client_body_buffer_size 1m;
  client_body_temp_path t; proxy_temp_path t; fastcgi_temp_path t; uwsgi_temp_path t; scgi_temp_path t;
  server { listen unix:$DIR/sink; access_log off; return 200 OK; }
  server {
    listen 127.0.0.1:$PORT $TLS;
    access_log $DIR/access.log requests;
    root www;
    location /chunked/ { ssi on; ssi_types *; alias www/; }
    location /redirect/ { rewrite ^/redirect(.*) $1 redirect; }
    location /auth/ { auth_basic test; auth_basic_user_file users; alias www/; }
)";

constexpr char kFrontConfig[] = R"(
stream {
  server {
    listen 127.0.0.1:$PORT ssl;
    ssl_certificate $CERT; ssl_certificate_key $KEY;
    proxy_buffer_size 64k;
    proxy_pass 127.0.0.1:$TARGET;
  }
}
)";

// load_module has to come before the events block in kCommonConfig, or nginx refuses the
// configuration.
constexpr char kStreamModule[] = "load_module /usr/lib/nginx/modules/ngx_stream_module.so;\n";

// Also writes the configuration, so the file exists before the launch.
std::vector<std::string> nginxArguments(const TempDir& dir, const std::string& config) {
  return {"nginx", "-p", dir.path(), "-c", dir.write("nginx.conf", config), "-e", "stderr"};
}

// Undoes the log's \xHH escapes; "-" stands for nothing.
std::string unescape(const std::string& logged) {
  if (logged == "-") return {};
  std::string text;
  for (size_t i = 0; i < logged.size(); ++i) {
    if (logged[i] == '\\') {
      // In a\x22b the backslash is at 1: the digits 22 at 3 give a quote character, and i moves on
      // to 5. nginx escapes a backslash in the text too, so each one in the log starts an escape.
      text += static_cast<char>(std::stoi(logged.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      text += logged[i];
    }
  }
  return text;
}

}  // namespace

Nginx::Nginx(const NginxOptions& options) : Server(options.port), tls_(options.tls) {
  if (tls_)
    installCertificate(options.certificate ? *options.certificate : testAuthority().issue());
  dir().write("users", "u:{PLAIN}secret\n");
  std::filesystem::create_directory(dir().file("www"));
  std::string config = std::string(kCommonConfig) + kWebConfig;
  for (const std::string& path : options.postPaths) {
    config += "location = " + path + " { proxy_pass http://unix:$DIR/sink; }\n";
  }
  // Closes the server and http blocks that kWebConfig leaves open so that locations can be
  // appended to it.
  config += options.directives + "\n}}\n";
  const char* tls = tls_ ? "ssl; ssl_certificate cert.pem; ssl_certificate_key key.pem" : "";
  Command command = confined(nginxArguments(dir(), expand(config, {{"TLS", tls}})));
  // A killed server leaves its socket file behind, and would refuse to start over it.
  command.argv.insert(command.argv.begin(), {"sh", "-c", "rm -f sink; exec \"$@\"", "sh"});
  launch(command);
}

std::string Nginx::url(std::string_view path) const {
  return (tls_ ? "https://" : "http://") + address() + std::string(path);
}

void Nginx::serve(std::string_view path, std::string_view content) const {
  dir().write("www/" + std::string(path), content);
}

std::vector<Nginx::Request> Nginx::requests() const {
  std::vector<Request> requests;
  std::istringstream log(readFile(dir().file("access.log")));
  // nginx logs an empty value as "-", so a malformed request still fills the fields before the
  // status.
  for (Request request; log >> request.method >> request.target >> request.status;) {
    // Skips just the one separating space, so a body's own leading spaces survive. Line breaks are
    // escaped in the log, which keeps a request on one line.
    std::getline(log.ignore(), request.body);
    request.body = unescape(request.body);
    requests.push_back(request);
  }
  return requests;
}

// nginx reads the certificate files at startup, so they are replaced between stopping and
// starting. Their names stay the same, and with them the configuration.
void Nginx::changeCertificate(const Certificate& certificate) {
  kill();
  installCertificate(certificate);
  start();
}

void Nginx::installCertificate(const Certificate& certificate) {
  certificate_ = certificate;
  dir().write("cert.pem", readFile(certificate.certFile));
  dir().write("key.pem", readFile(certificate.keyFile));
}

TlsFront::TlsFront(uint16_t plainPort, const Certificate& certificate) : certificate_(certificate) {
  const std::string config = expand(std::string(kStreamModule) + kCommonConfig + kFrontConfig,
                                    {{"CERT", certificate.certFile},
                                     {"KEY", certificate.keyFile},
                                     {"TARGET", std::to_string(plainPort)}});
  launch(confined(nginxArguments(dir(), config)));
}

}  // namespace zerb::test
