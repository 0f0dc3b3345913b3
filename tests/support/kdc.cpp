/*
 * Writes one configuration file that the admin tools and the daemon share, fills a new database
 * through the tools, and launches the daemon last.
 */
#include "support/kdc.h"

namespace zerb::test {
namespace {

constexpr char kConfig[] = R"([libdefaults]
default_realm = $REALM
dns_lookup_kdc = false
permitted_enctypes = rc4-hmac
allow_rc4 = true
udp_preference_limit = 1
dns_canonicalize_hostname = false
rdns = false
[kdcdefaults]
kdc_listen = ""
kdc_tcp_listen = 127.0.0.1:$PORT
[realms]
$REALM = {
  kdc = 127.0.0.1:$PORT
  database_name = $DIR/db
  key_stash_file = $DIR/stash
  supported_enctypes = rc4-hmac:normal
}
[logging]
kdc = FILE:$DIR/server.log
)";

}  // namespace

Kdc::Kdc(const KdcOptions& options) {
  dir().write("krb5.conf", expand(kConfig, {{"REALM", options.realm}}));
  const auto kerberos = [this](std::vector<std::string> argv) {
    return confined(std::move(argv),
                    {{"KRB5_CONFIG", configFile()}, {"KRB5_KDC_PROFILE", configFile()}});
  };
  const char* preauth =
      options.requirePreauthentication ? "+requires_preauth" : "-requires_preauth";
  // The database comes first, since the principals are added to it. With -s the master key is
  // stashed, which lets the daemon open the database unattended.
  run(kerberos({"kdb5_util", "create", "-s", "-P", "master"}));
  run(kerberos({"kadmin.local", "addprinc", "-pw", options.password, preauth, options.user}));
  run(kerberos({"kadmin.local", "addprinc", "-randkey", options.service}));
  // ktadd gives the service a new random key as it exports it.
  run(kerberos({"kadmin.local", "ktadd", "-k", keytab(), options.service}));
  launch(kerberos({"krb5kdc", "-n"}));
}

}  // namespace zerb::test
