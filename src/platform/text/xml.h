#pragma once
// A read-only XML document (pugixml underneath) for content files.
//
// Nodes are light views into their document: they stay valid while the XmlDocument lives and
// must not be used after it is gone. An empty node (a missing child) is falsy, and asking it
// anything gives empty answers, so lookups can be chained without checks.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Malformed XML. The message says where ("line 3, column 7") and what is wrong, and starts
// with the document's name when one was given to parse().
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct XmlParseOptions {
  // XML's usual folding of CR LF (and a lone CR) into LF. Readers that treat carriage returns
  // themselves turn it off; a &#13; in the text is kept either way.
  bool normalizeLineEnds = true;
};

class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }

  // The element's name; empty for an empty node.
  std::string name() const;
  // The first child element with this exact (case-sensitive) name, or an empty node.
  XmlNode child(std::string_view name) const;
  // Child elements, in document order (all of them, or those with this name).
  std::vector<XmlNode> children() const;
  std::vector<XmlNode> children(std::string_view name) const;
  XmlNode parent() const;
  std::optional<std::string> attribute(std::string_view name) const;
  // The text of every descendant joined in document order, escapes resolved (CDATA included).
  // Text that is only white space between elements is not kept by the parser.
  std::string innerText() const;

  bool operator==(const XmlNode& o) const { return node_ == o.node_; }

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;  // the parser's node; opaque here so that game code needs no XML headers
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses UTF-8 text (a byte-order mark is allowed). Throws XmlError for malformed text,
  // including text with no root element. `sourceName` only labels error messages.
  static XmlDocument parse(std::string_view text, XmlParseOptions options = {}, std::string_view sourceName = {});

  // The document (root) element; an empty node for a default-constructed document.
  XmlNode root() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
