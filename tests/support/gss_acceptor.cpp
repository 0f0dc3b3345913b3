/*
 * Plays the accepting side of one security context through GSSAPI. A constructor acquires the
 * credential for one mechanism, `accept` takes the client's tokens in turn until `established()`,
 * and the other calls then work on the same `context_`. Output buffers are copied and released in
 * one helper, and a failure leaves its text in `error_`.
 */
#include "support/gss_acceptor.h"

#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>

#include <stdexcept>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace zerb::test {
namespace {

// Borrows the bytes, so they must outlive the call. The cast is only for the C type, as the
// library does not write to its input.
gss_buffer_desc view(std::string_view bytes) {
  return {bytes.size(), const_cast<char*>(bytes.data())};
}

// Copies what the library allocated and frees it. An empty buffer gives an empty string, and the
// buffer can be used again afterwards.
std::string take(gss_buffer_desc& buffer) {
  std::string bytes(std::string_view(static_cast<const char*>(buffer.value), buffer.length));
  OM_uint32 minor = 0;
  gss_release_buffer(&minor, &buffer);
  return bytes;
}

std::string statusText(OM_uint32 status, int kind) {
  OM_uint32 minor = 0;
  OM_uint32 more = 0;
  gss_buffer_desc text{};
  // Only the first message of a status is fetched, even when `more` says that others follow.
  gss_display_status(&minor, status, kind, GSS_C_NO_OID, &more, &text);
  return take(text);
}

gss_cred_id_t acquire(gss_OID mechanism, gss_const_key_value_set_t store) {
  gss_OID_set_desc mechanisms{1, mechanism};
  gss_cred_id_t credential = GSS_C_NO_CREDENTIAL;
  OM_uint32 minor = 0;
  const OM_uint32 major =
      gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechanisms, GSS_C_ACCEPT,
                            store, &credential, nullptr, nullptr);
  if (major != GSS_S_COMPLETE) {
    throw std::runtime_error("no GSSAPI acceptor: " + statusText(major, GSS_C_GSS_CODE) + ", " +
                             statusText(minor, GSS_C_MECH_CODE));
  }
  return credential;
}

}  // namespace

GssAcceptor::GssAcceptor() {
  static char identifier[] = "\x2b\x06\x01\x04\x01\x82\x37\x02\x02\x0a";
  // The size leaves out the literal's closing zero: 11 bytes in the array, 10 in the identifier.
  static gss_OID_desc ntlm{sizeof identifier - 1, identifier};
  credential_ = acquire(&ntlm, GSS_C_NO_CRED_STORE);
}

GssAcceptor::GssAcceptor(const std::string& keytab) {
  // "none:" turns the replay cache off, so no record of earlier logons is kept.
  gss_key_value_element_desc settings[] = {{"keytab", keytab.c_str()}, {"rcache", "none:"}};
  const gss_key_value_set_desc store{std::size(settings), settings};
  credential_ = acquire(gss_mech_krb5, &store);
}

GssAcceptor::~GssAcceptor() {
  OM_uint32 minor = 0;
  if (context_) gss_delete_sec_context(&minor, &context_, GSS_C_NO_BUFFER);
  gss_release_cred(&minor, &credential_);
}

std::optional<std::string> GssAcceptor::accept(std::string_view token) {
#ifdef __SANITIZE_ADDRESS__
  // The NTLM mechanism leaks on every logon, partly inside OpenSSL, where no name singles it out.
  const __lsan::ScopedDisabler libraryLeaks;
#endif
  gss_buffer_desc in = view(token);
  gss_buffer_desc out{};
  gss_name_t client = GSS_C_NO_NAME;
  OM_uint32 minor = 0;
  const OM_uint32 major =
      gss_accept_sec_context(&minor, &context_, credential_, &in, GSS_C_NO_CHANNEL_BINDINGS,
                             &client, nullptr, &out, nullptr, nullptr, nullptr);
  // Taken before the result is looked at, so the buffer is freed on a refusal too.
  std::string answer = take(out);
  // More tokens are needed: `established_` stays false, and the answer goes to the client.
  if (major == GSS_S_CONTINUE_NEEDED) return answer;
  established_ = check(major, minor);
  if (!established_) return std::nullopt;
  // The name is asked for only now, since it is complete only when the context is.
  gss_display_name(&minor, client, &out, nullptr);
  clientName_ = take(out).c_str();  // One mechanism counts the terminator.
  gss_release_name(&minor, &client);
  return answer;
}

bool GssAcceptor::verify(std::string_view message, std::string_view signature) {
  gss_buffer_desc data = view(message);
  gss_buffer_desc token = view(signature);
  OM_uint32 minor = 0;
  const OM_uint32 major = gss_verify_mic(&minor, context_, &data, &token, nullptr);
  return check(major, minor);
}

std::optional<std::string> GssAcceptor::unwrap(std::string_view token) {
  gss_buffer_desc in = view(token);
  gss_buffer_desc out{};
  OM_uint32 minor = 0;
  const OM_uint32 major = gss_unwrap(&minor, context_, &in, &out, nullptr, nullptr);
  std::string message = take(out);
  if (!check(major, minor)) return std::nullopt;
  return message;
}

// The 1 asks for encryption as well as integrity. On failure the result is empty and `error()`
// holds the reason.
std::string GssAcceptor::wrap(std::string_view message) {
  gss_buffer_desc in = view(message);
  gss_buffer_desc out{};
  OM_uint32 minor = 0;
  const OM_uint32 major = gss_wrap(&minor, context_, 1, GSS_C_QOP_DEFAULT, &in, nullptr, &out);
  check(major, minor);
  return take(out);
}

bool GssAcceptor::check(OM_uint32 major, OM_uint32 minor) {
  // Compares the whole status, so a result that only carries a supplementary bit, such as a gap or
  // an old token, fails as well. This is what enforces the sequence in `verify` and `unwrap`.
  // Success leaves an earlier error text in place.
  if (major == GSS_S_COMPLETE) return true;
  error_ = statusText(major, GSS_C_GSS_CODE) + ", " + statusText(minor, GSS_C_MECH_CODE);
  return false;
}

}  // namespace zerb::test
