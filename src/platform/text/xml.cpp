/*
 * Parses XML with pugixml and lets callers walk the resulting tree through small node handles.
 * parse() fills a heap-held document or throws with a line and column, root() gives the first
 * handle, and the other lookups step from there. Each handle is just pugixml's node pointer,
 * wrapped again on every call, and the lookups pass over comments and text so that callers meet
 * elements only.
 */
#include "platform/text/xml.h"

#include <algorithm>

#include <pugixml.hpp>

namespace engine {

namespace {

// Turns the opaque pointer back into a pugixml handle; it is the reverse of internal_object() and
// copies no node.
pugi::xml_node unwrap(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

bool sameName(const pugi::xml_node& n, std::string_view name) {
  const char* s = n.name();
  return std::string_view(s) == name;
}

}  // namespace

// Held by pointer, so moving an XmlDocument leaves the tree where it is and existing nodes stay
// usable.
struct XmlDocument::Impl {
  pugi::xml_document doc;
};

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::parse(std::string_view text, XmlParseOptions options, std::string_view sourceName) {
  XmlDocument d;
  d.impl_ = std::make_unique<Impl>();
  unsigned flags = pugi::parse_default;
  if (!options.normalizeLineEnds) flags &= ~pugi::parse_eol;
  // load_buffer() works on its own copy, so the text need not outlive this call. The encoding is
  // stated so that pugixml does not guess it.
  pugi::xml_parse_result r = d.impl_->doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
  if (!r) {
    // pugixml reports a byte offset; people want a line and a column.
    size_t line = 1, column = 1;
    const size_t end = r.offset < 0 ? 0 : std::min(static_cast<size_t>(r.offset), text.size());
    for (size_t i = 0; i < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    std::string msg;
    if (!sourceName.empty()) msg.append(sourceName).append(": ");
    msg += "malformed XML at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           r.description();
    throw XmlError(msg);
  }
  return d;
}

XmlNode XmlDocument::root() const {
  if (!impl_) return {};
  pugi::xml_node e = impl_->doc.document_element();
  return e ? XmlNode(e.internal_object()) : XmlNode();
}

std::string XmlNode::name() const { return node_ ? unwrap(node_).name() : std::string(); }

XmlNode XmlNode::child(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = unwrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && sameName(c, name)) return XmlNode(c.internal_object());
  return {};
}

std::vector<XmlNode> XmlNode::children() const {
  std::vector<XmlNode> out;
  if (!node_) return out;
  for (pugi::xml_node c = unwrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(XmlNode(c.internal_object()));
  return out;
}

std::vector<XmlNode> XmlNode::children(std::string_view name) const {
  std::vector<XmlNode> out;
  if (!node_) return out;
  for (pugi::xml_node c = unwrap(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && sameName(c, name)) out.push_back(XmlNode(c.internal_object()));
  return out;
}

XmlNode XmlNode::parent() const {
  if (!node_) return {};
  pugi::xml_node p = unwrap(node_).parent();
  // The root element's parent is pugixml's document node, which is no element, so climbing ends
  // there with an empty node.
  return p && p.type() == pugi::node_element ? XmlNode(p.internal_object()) : XmlNode();
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  // Compares names one by one; an attribute that is present but empty gives an empty string, not
  // nullopt.
  for (pugi::xml_attribute a = unwrap(node_).first_attribute(); a; a = a.next_attribute())
    if (std::string_view(a.name()) == name) return std::string(a.value());
  return std::nullopt;
}

std::string XmlNode::innerText() const {
  std::string out;
  if (!node_) return out;
  // Walked without recursion: a hostile file may nest very deeply.
  const pugi::xml_node top = unwrap(node_);
  // Goes down to the first child where there is one, otherwise on to the next sibling, climbing
  // until an ancestor has one. "<a>x<b>y</b>z</a>" read from a gives "xyz".
  pugi::xml_node n = top.first_child();
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != top && !n.next_sibling()) n = n.parent();
    // Climbing back to the starting node ends the walk; going on would read the text of its
    // siblings.
    if (!n || n == top) break;
    n = n.next_sibling();
  }
  return out;
}

}  // namespace engine
