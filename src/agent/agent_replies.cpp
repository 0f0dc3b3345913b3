#include "agent/agent_replies.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/text.h"

namespace zerb::agent {
namespace {

using Json = nlohmann::json;

// Text that does not parse gives a value that is neither an array nor an object.
Json parseJson(ByteSpan body) {
  return Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
}

Json parseArray(ByteSpan body) {
  Json json = parseJson(body);
  return json.is_array() ? std::move(json) : Json::array();
}

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

RowText rowText(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return {.text = text(object, key), .isNull = value && value->is_null()};
}

// Agents send numbers as numbers, as text or as flags.
std::optional<int64_t> integer(const Json& object, const char* key) {
  constexpr double kLargest = 9e18;
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return parseNumber<int64_t>(trim(value->get_ref<const std::string&>()));
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (!value->is_number() || std::abs(value->get<double>()) > kLargest) return std::nullopt;
  return value->get<int64_t>();
}

// Ids are 32 bits, which an agent may write as signed or as unsigned.
std::optional<int32_t> word(const Json& object, const char* key) {
  const std::optional<int64_t> value = integer(object, key);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*value);
}

ListRow listRow(const Json& row) {
  return {.type = word(row, "FT").value_or(0),
          .tag = text(row, "TG"),
          .name = rowText(row, "FN"),
          .streamable = word(row, "FA") == 1,
          .iconId = word(row, "II").value_or(0),
          .windowId = word(row, "WI").value_or(0),
          .windowTitle = text(row, "WT").value_or(""),
          .title = rowText(row, "title"),
          .url = text(row, "url").value_or(""),
          .baseFolder = text(row, "BF"),
          .status = word(row, "ST").value_or(0)};
}

}  // namespace

std::vector<ListRow> parseListRows(ByteSpan body) {
  std::vector<ListRow> rows;
  for (const Json& element : parseArray(body))
    if (element.is_object()) rows.push_back(listRow(element));
  return rows;
}

std::optional<VCRawFileInfo> parseRawFileInfo(ByteSpan body) {
  const Json json = parseJson(body);
  const auto transaction = word(json, "TransId");
  const auto size = integer(json, "Size");
  const auto chunks = word(json, "Chunks");
  if (!transaction || !size || !chunks) return std::nullopt;
  return VCRawFileInfo{.transactionId = *transaction, .dataSize = *size, .chunkCount = *chunks};
}

std::optional<VCRawFileData> parseRawFileData(ByteSpan body) {
  ByteReader in(body);
  // Read as unsigned, a negative size is larger than any message.
  const VCRawFileData data{
      .transactionId = in.i32le(), .chunkId = in.i32le(), .chunkData = in.bytes(in.u32le())};
  if (!in.ok()) return std::nullopt;
  return data;
}

MovieStream parseMovieStream(ByteSpan body) {
  const Json list = parseArray(body);
  if (list.empty()) return {};
  const std::optional<std::string> url = text(list.front(), "URL");
  return {.playable = url && integer(list.front(), "Status").value_or(-1) >= 0,
          .url = url.value_or("")};
}

std::vector<std::string> parsePrinterNames(ByteSpan body) {
  std::vector<std::string> names;
  for (const Json& printer : parseArray(body))
    if (auto name = text(printer, "PrinterName")) names.push_back(std::move(*name));
  return names;
}

std::optional<int> parsePrintStatus(ByteSpan body) {
  return word(parseJson(body), "PrintStatus");
}

std::optional<RemotePolicy> parsePolicy(ByteSpan body) {
  const Json json = parseJson(body);
  if (!json.is_object()) return std::nullopt;
  return RemotePolicy{.printingEnabled = integer(json, "printingenabled").value_or(0) != 0,
                      .driveMapEnabled = integer(json, "drivemapenabled").value_or(0) != 0};
}

}  // namespace zerb::agent
