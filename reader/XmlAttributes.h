#pragma once
// The start tags of a small XML text and their attributes, as the descriptor of agile
// encryption needs them: element names without their prefix, attribute values as written
// (between single or double quotes, without entity decoding, which none of the values read
// from it uses). Bounded: the text is read once, at most kMaxTags tags are kept, and a text
// that breaks off or is no XML simply ends the list.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

struct XmlStartTag {
    std::string_view name;  // local name: "encryptedKey" for <p:encryptedKey ...>
    std::vector<std::pair<std::string_view, std::string_view>> attributes;

    // The value of the attribute of that (local) name; empty when absent.
    std::string_view Attribute(std::string_view attribute) const;
    bool Has(std::string_view attribute) const;
};

constexpr size_t kMaxXmlTags = 64;

// The start tags (and empty-element tags) of `text`, in order; comments, declarations,
// processing instructions and end tags are passed over.
std::vector<XmlStartTag> ReadXmlStartTags(std::string_view text);
