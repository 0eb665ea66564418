/*
 * Wraps one expat parser so that a subclass sees element starts, ends and text, with name prefixes
 * stripped, while bytes arrive a chunk at a time through Feed and then Finish. The static handlers
 * find the object through expat's user data and forward to the virtual Start, End and Text only
 * while the part is Active. A DOCTYPE or entity declaration fails the part as forbidden markup.
 * Fail and EndEarly both stop expat; the first failure recorded is the one kept, and every later
 * Feed or Finish returns false.
 */
#include "store/xml_part.h"

#include <cstring>
#include <limits>

namespace dialer::store {
namespace {

// The text after the last colon, so "r:id" gives "id"; a name with no colon comes back whole.
std::string_view LocalName(const XML_Char* name) {
  const std::string_view full(name);
  const std::size_t colon = full.rfind(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

}  // namespace

// A null parser is turned into bad_alloc, so a constructed part always has a parser to free.
XmlPart::XmlPart(std::string name) : name_(std::move(name)), parser_(XML_ParserCreate("UTF-8")) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser_, OnText);
  XML_SetStartDoctypeDeclHandler(parser_, OnDoctype);
  XML_SetEntityDeclHandler(parser_, OnEntity);
  // Parameter entities are never parsed.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlPart::~XmlPart() { XML_ParserFree(parser_); }

bool XmlPart::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    // Slices of at most 1 MiB keep the size within the int that XML_Parse takes.
    const std::size_t size = std::min<std::size_t>(bytes.size(), 1 << 20);
    if (!Parse(bytes.data(), static_cast<int>(size), false)) return false;
    bytes.remove_prefix(size);
  }
  return true;
}

bool XmlPart::Finish() { return Parse(nullptr, 0, true); }

bool XmlPart::Parse(const char* bytes, int size, bool last) {
  if (!Active()) return false;
  // Stopping expat makes XML_Parse report an error too; the reason is written only when no handler
  // failed or ended the part, so the handler's reason is not replaced by the parser's.
  if (XML_Parse(parser_, bytes, size, last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR &&
      failure_.failure == TableError::kNone && !ended_) {
    failure_ = {TableError::kDamaged, name_ + ": " + XML_ErrorString(XML_GetErrorCode(parser_)) +
                                          " at line " +
                                          std::to_string(XML_GetCurrentLineNumber(parser_))};
  }
  // After EndEarly this is false with no failure, so Feed stops feeding.
  return Active();
}

void XmlPart::Fail(TableError failure, const std::string& why) {
  if (failure_.failure == TableError::kNone) failure_ = {failure, name_ + ": " + why};
  XML_StopParser(parser_, XML_FALSE);
}

void XmlPart::EndEarly() {
  ended_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

// The attributes come as name and value pairs, ending in a null name. With prefixed set, "r:id"
// matches "id" and a plain "id" does not; without it, the reverse.
const XML_Char* XmlPart::Attribute(const XML_Char** attributes, std::string_view localName,
                                   bool prefixed) {
  for (; attributes[0] != nullptr; attributes += 2) {
    const bool hasPrefix = std::strchr(attributes[0], ':') != nullptr;
    if (hasPrefix == prefixed && LocalName(attributes[0]) == localName) return attributes[1];
  }
  return nullptr;
}

// expat may call a handler or two after a stop; they are not wanted then.
bool XmlPart::Active() const { return failure_.failure == TableError::kNone && !ended_; }

void XmlPart::OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
  auto* part = static_cast<XmlPart*>(self);
  if (part->Active()) part->Start(LocalName(name), attributes);
}

void XmlPart::OnEnd(void* self, const XML_Char* name) {
  auto* part = static_cast<XmlPart*>(self);
  if (part->Active()) part->End(LocalName(name));
}

void XmlPart::OnText(void* self, const XML_Char* text, int length) {
  auto* part = static_cast<XmlPart*>(self);
  if (part->Active()) part->Text(std::string_view(text, static_cast<std::size_t>(length)));
}

// Calls Fail even after a stop; Fail keeps the first reason, so nothing is overwritten.
void XmlPart::OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<XmlPart*>(self)->Fail(TableError::kForbiddenMarkup, "declares a DOCTYPE");
}

void XmlPart::OnEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<XmlPart*>(self)->Fail(TableError::kForbiddenMarkup, "declares an entity");
}

}  // namespace dialer::store
