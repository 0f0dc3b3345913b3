// GLib's headers use as a name what Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>

#include <QFileInfo>
#include <optional>
#include <vector>

#include "platform/secret_store.h"

namespace zerb::platform::keychain {
namespace {

// Drops one reference; the object lives on while others hold it, as with GLib's shared bus
// connection.
struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;
using Attributes = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;
using Value = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;
using Items = std::vector<GObjectPtr<SecretItem>>;

// A proxy of its own for each operation, so that a restarted service is simply found again.
GObjectPtr<SecretService> openService() {
  // Without an address GLib would launch a bus of its own.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
      !QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus")) {
    return nullptr;
  }
  const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return nullptr;
  // GLib's shared connection would end the process when the bus goes away. This is switched off
  // before the service is opened on it, and bus keeps that connection alive until then.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  return GObjectPtr<SecretService>(secret_service_open_sync(
      SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
}

// Null both when no collection has the default alias and when the lookup fails.
GObjectPtr<SecretCollection> defaultCollection(SecretService* service) {
  return GObjectPtr<SecretCollection>(secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr));
}

void add(const Attributes& attributes, const char* key, const QByteArray& value) {
  // The table gets copies of both strings and frees them itself, with the g_free functions given
  // in attributesOf.
  g_hash_table_insert(attributes.get(), g_strdup(key), g_strdup(value.constData()));
}

// Keeps each item as a secret that is found by its attributes: application, profile and group, and
// for a single item also service and account. Reading and removing both go through search, which
// tells a failure (nullopt) from finding nothing (an empty list).
class SecretServiceStore : public SecretStore {
 public:
  SecretServiceStore(GObjectPtr<SecretService> service, QByteArray profileId)
      : service_(std::move(service)), profileId_(std::move(profileId)) {}

  // No match gives a default ReadResult. A failed search, a missing secret, a secret that is not
  // text and bad Base64 all give Unreadable. If several items match, the first is used.
  ReadResult read(const ItemName& name) override {
    const ReadResult unreadable{.status = ReadStatus::Unreadable, .data = {}};
    const std::optional<Items> items = search(attributesOf(name));
    if (!items) return unreadable;
    if (items->empty()) return {};
    // An item that stayed locked is found, but has no secret.
    const Value value(secret_item_get_secret(items->front().get()), secret_value_unref);
    const char* text = value ? secret_value_get_text(value.get()) : nullptr;
    if (text == nullptr) return unreadable;
    // Strict decoding makes a damaged text Unreadable, where the lenient kind would skip the bad
    // characters and return wrong data.
    const auto data = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return data ? ReadResult{.status = ReadStatus::Found, .data = *data} : unreadable;
  }

  // The bytes 00 FF are kept as the text AP8=. Base64 holds no zero byte, so the length can be
  // given as -1, up to the terminator.
  bool store(const ItemName& name, const QByteArray& data) override {
    // Some services keep only text intact.
    const Value value(secret_value_new(data.toBase64().constData(), -1, "text/plain"),
                      secret_value_unref);
    // An item with the same attributes in the default collection is updated, not doubled. The
    // service name serves as the item's label.
    return secret_service_store_sync(service_.get(), nullptr, attributesOf(name).get(),
                                     SECRET_COLLECTION_DEFAULT, name.service.toUtf8().constData(),
                                     value.get(), nullptr, nullptr);
  }

  // Removing an item that does not exist counts as success, since there is nothing that could fail
  // to be deleted.
  bool remove(const ItemName& name) override { return removeMatching(attributesOf(name)); }
  bool removeGroup(Group group) override { return removeMatching(attributesOf(group)); }

 private:
  // A search matches items that have at least the given attributes, so these three select a whole
  // group. The profile tag keeps the items of other profiles out. Changing a key or value here
  // would leave stored items unfound.
  Attributes attributesOf(Group group) const {
    Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free),
                          g_hash_table_unref);
    add(attributes, "application", "tessaravund");
    add(attributes, "profile", profileId_);
    add(attributes, "group", groupName(group));
    return attributes;
  }

  Attributes attributesOf(const ItemName& name) const {
    Attributes attributes = attributesOf(name.group);
    add(attributes, "service", name.service.toUtf8());
    add(attributes, "account", name.account.toUtf8());
    return attributes;
  }

  // Some services hide the items of a locked collection. Taken for absent, they would be replaced
  // by the next store, so finding nothing counts only once the collection is open.
  std::optional<Items> search(const Attributes& attributes) const {
    std::optional<Items> items = visibleItems(attributes);
    // A failure or a visible item settles the matter; only an empty result calls for a look at the
    // lock.
    if (!items || !items->empty()) return items;
    const auto collection = defaultCollection(service_.get());
    if (!collection || !secret_collection_get_locked(collection.get())) return items;
    // A list of one on the stack. It borrows the collection, which its owner above still releases.
    GList locked{.data = collection.get(), .next = nullptr, .prev = nullptr};
    // Nothing unlocked, as when the user dismisses the prompt, must be reported as a failure and
    // not as an absent item.
    if (secret_service_unlock_sync(service_.get(), &locked, nullptr, nullptr, nullptr) <= 0) {
      return std::nullopt;
    }
    return visibleItems(attributes);
  }

  std::optional<Items> visibleItems(const Attributes& attributes) const {
    // Without SECRET_SEARCH_ALL only one match would come back, and removing a group needs them
    // all. Loading the secrets here lets read take them straight from the items.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                      SECRET_SEARCH_LOAD_SECRETS);
    GError* error = nullptr;
    GList* found = secret_service_search_sync(service_.get(), nullptr, attributes.get(), flags,
                                              nullptr, &error);
    Items items;
    for (GList* link = found; link != nullptr; link = link->next) {
      // Each pointer takes over the reference that the list held, so only the links are freed
      // below.
      items.emplace_back(static_cast<SecretItem*>(link->data));
    }
    g_list_free(found);
    // An empty list can mean no match or a failure; the error tells which.
    if (error == nullptr) return items;
    g_error_free(error);
    return std::nullopt;
  }

  bool removeMatching(const Attributes& attributes) const {
    const std::optional<Items> items = search(attributes);
    if (!items) return false;
    bool removedAll = true;
    for (const auto& item : *items) {
      // Goes on after a failure, so that as many items as possible are removed.
      if (!secret_item_delete_sync(item.get(), nullptr, nullptr)) removedAll = false;
    }
    return removedAll;
  }

  GObjectPtr<SecretService> service_;
  QByteArray profileId_;
};

}  // namespace

std::unique_ptr<SecretStore> openSecretService(const QByteArray& profileId) {
  auto service = openService();
  if (!service) return nullptr;
  return std::make_unique<SecretServiceStore>(std::move(service), profileId);
}

bool hasSecretService() {
  const auto service = openService();
  // A service can answer and still have no default collection, which store needs, so both are
  // asked for.
  return service && defaultCollection(service.get());
}

}  // namespace zerb::platform::keychain
