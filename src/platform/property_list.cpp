/*
 * Converts between QVariant trees and property lists by way of libplist's node tree. Writing
 * builds the nodes recursively and then serialises them; reading parses the data and walks the
 * nodes back into variants. Both are all or nothing: one value that cannot be converted makes the
 * whole result nullopt. Owning pointers hold what the library allocates, so the early returns
 * release it too.
 */
#include "platform/property_list.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace zerb::platform {
namespace {

// The root has depth 0, so a value inside 32 nested containers is still read and one inside 33 is
// refused. This bounds the recursion when reading.
constexpr int kMaxDepth = 32;

using Node = std::unique_ptr<void, decltype([](plist_t node) { plist_free(node); })>;
// For the library's plain buffers, which are released with free; nodes need plist_free, which also
// frees their children.
template <typename T>
using Allocation = std::unique_ptr<T, decltype([](void* memory) { std::free(memory); })>;

Node toNode(const QVariant& value);

// The library takes C strings, which would cut a text at a zero character.
bool isStorable(const QString& text) {
  return !text.contains(QChar::Null);
}

Node listToNode(const QVariantList& list) {
  Node node(plist_new_array());
  for (const QVariant& element : list) {
    Node child = toNode(element);
    if (!child) return nullptr;
    // The array takes over the child, hence the release. From then on freeing the array frees the
    // child as well.
    plist_array_append_item(node.get(), child.release());
  }
  return node;
}

Node mapToNode(const QVariantMap& map) {
  Node node(plist_new_dict());
  for (auto entry = map.begin(); entry != map.end(); ++entry) {
    Node child = toNode(entry.value());
    if (!child || !isStorable(entry.key())) return nullptr;
    plist_dict_set_item(node.get(), entry.key().toUtf8().constData(), child.release());
  }
  return node;
}

Node toNode(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      if (!isStorable(value.toString())) return nullptr;
      return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::Bool: return Node(plist_new_bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      // A negative number is passed on as the unsigned value with the same bits: -1 becomes
      // 18446744073709551615. fromNode makes the opposite cast.
      return Node(plist_new_uint(static_cast<std::uint64_t>(value.toLongLong())));
    case QMetaType::Double: return Node(plist_new_real(value.toDouble()));
    case QMetaType::QByteArray: {
      const QByteArray data = value.toByteArray();
      // The length is given, so zero bytes in the data are kept, unlike in strings.
      return Node(plist_new_data(data.constData(), static_cast<std::uint64_t>(data.size())));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return listToNode(value.toList());
    case QMetaType::QVariantMap: return mapToNode(value.toMap());
    // An invalid QVariant ends up here too. The null travels up through the containers and makes
    // toPropertyList give nullopt.
    default: return nullptr;
  }
}

std::optional<QVariant> fromNode(plist_t node, int depth);

std::optional<QVariant> listFromNode(plist_t node, int depth) {
  QVariantList list;
  for (std::uint32_t index = 0; index < plist_array_get_size(node); ++index) {
    // The item still belongs to the array and must not be freed here.
    const std::optional<QVariant> element = fromNode(plist_array_get_item(node, index), depth + 1);
    if (!element) return std::nullopt;
    list.append(*element);
  }
  return QVariant(list);
}

std::optional<QVariant> mapFromNode(plist_t node, int depth) {
  plist_dict_iter position = nullptr;
  plist_dict_new_iter(node, &position);
  const Allocation<void> positionOwner(position);
  QVariantMap map;
  while (true) {
    char* key = nullptr;
    plist_t child = nullptr;
    plist_dict_next_item(node, position, &key, &child);
    const Allocation<char> keyOwner(key);
    // A null child marks the end of the dictionary and is the only way to succeed; an empty
    // dictionary gives an empty map at once.
    if (child == nullptr) return QVariant(map);
    const std::optional<QVariant> value = fromNode(child, depth + 1);
    if (!value) return std::nullopt;
    map.insert(QString::fromUtf8(key), *value);
  }
}

// T is deduced from the getter, so the variable has the exact type that the getter writes.
template <typename T>
T scalar(plist_t node, void (*get)(plist_t, T*)) {
  T value{};
  get(node, &value);
  return value;
}

std::optional<QVariant> fromNode(plist_t node, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  std::uint64_t length = 0;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: return QVariant(QString::fromUtf8(plist_get_string_ptr(node, &length)));
    case PLIST_BOOLEAN: return QVariant(scalar(node, plist_get_bool_val) != 0);
    case PLIST_UINT: return QVariant(static_cast<qlonglong>(scalar(node, plist_get_uint_val)));
    case PLIST_REAL: return QVariant(scalar(node, plist_get_real_val));
    case PLIST_DATA: {
      const char* data = plist_get_data_ptr(node, &length);
      // The pointer leads into the node. QByteArray makes a copy, so the result outlives the tree.
      return QVariant(QByteArray(data, static_cast<qsizetype>(length)));
    }
    case PLIST_ARRAY: return listFromNode(node, depth);
    case PLIST_DICT: return mapFromNode(node, depth);
    // Dates and UIDs, among others, have no counterpart here and make the whole read fail.
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<QByteArray> toPropertyList(const QVariant& value, PropertyListFormat format) {
  const Node node = toNode(value);
  if (!node) return std::nullopt;
  char* data = nullptr;
  std::uint32_t length = 0;
  const auto write = format == PropertyListFormat::Xml ? plist_to_xml : plist_to_bin;
  write(node.get(), &data, &length);
  // Owned before the check, so that the buffer is freed on each way out, after QByteArray has
  // copied it.
  const Allocation<char> owner(data);
  if (data == nullptr) return std::nullopt;
  return QByteArray(data, length);
}

std::optional<QVariant> fromPropertyList(const QByteArray& data, PropertyListFormat format) {
  plist_t root = nullptr;
  const auto read = format == PropertyListFormat::Xml ? plist_from_xml : plist_from_bin;
  read(data.constData(), static_cast<std::uint32_t>(data.size()), &root);
  // Keeps the tree alive while fromNode walks it; the variants hold copies and do not need it
  // afterwards.
  const Node owner(root);
  return root == nullptr ? std::nullopt : fromNode(root, 0);
}

}  // namespace zerb::platform
