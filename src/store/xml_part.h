// One XML part parsed with expat as its bytes arrive. A part that declares a
// DOCTYPE or an entity is refused: the workbook format has no use for either,
// and both are how XML is made to expand or to reach other files.
#pragma once

#include <expat.h>

#include <string>
#include <string_view>

#include "store/zip_parts.h"

namespace dialer::store {

class XmlPart {
 public:
  explicit XmlPart(std::string name);
  virtual ~XmlPart();
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  // Each returns false once the part has failed or the handlers stopped it.
  bool Feed(std::string_view bytes);
  bool Finish();
  const PartFailure& Failure() const { return failure_; }
  // The handlers ended the part early, with no failure.
  bool Ended() const { return ended_; }

 protected:
  // Element names come without their prefix.
  virtual void Start(std::string_view name, const XML_Char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view text) = 0;

  void Fail(TableError failure, const std::string& why);
  void EndEarly();
  const std::string& Name() const { return name_; }

  // The value of the attribute with this local name, or null. `prefixed`
  // asks for a namespaced one (r:id), whatever its prefix.
  static const XML_Char* Attribute(const XML_Char** attributes, std::string_view localName,
                                   bool prefixed = false);

 private:
  static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
  static void OnEnd(void* self, const XML_Char* name);
  static void OnText(void* self, const XML_Char* text, int length);
  static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int);
  static void OnEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*);
  bool Parse(const char* bytes, int size, bool last);
  bool Active() const;

  std::string name_;
  XML_Parser parser_;
  PartFailure failure_;
  bool ended_ = false;
};

}  // namespace dialer::store
