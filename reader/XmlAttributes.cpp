/*
 * Collects the start tags of an XML text, each with its element name and its attributes as
 * name/value pairs, by scanning the text once from left to right. ReadXmlStartTags looks for each
 * '<', passes over declarations, comments and end tags, reads the element name, and hands over to
 * ReadAttributes for the rest of the tag. Names lose any prefix through LocalName. Every name and
 * value is a view into the given text, so that text must outlive the returned tags.
 */
#include "reader/XmlAttributes.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c)
{
    // A name runs until whitespace, a NUL, a quote or one of = > / < is reached.
    return c != '\0' && !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

std::string_view LocalName(std::string_view name)
{
    // rfind takes the last colon, so "p:encryptedKey" gives "encryptedKey" and "xmlns:p" gives
    // "p".
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Reads the attributes of one tag from `at` (just after its name) up to its '>'. Returns the
// position after the tag, or npos when the text breaks off or the tag is no well-formed tag.
size_t ReadAttributes(std::string_view text, size_t at, XmlStartTag& tag)
{
    for (;;) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size())
            return std::string_view::npos;
        if (text[at] == '>')
            return at + 1;
        if (text[at] == '/')
            return at + 1 < text.size() && text[at + 1] == '>' ? at + 2 : std::string_view::npos;
        const size_t nameStart = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        if (at == nameStart)
            return std::string_view::npos;
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size() || text[at] != '=')
            return std::string_view::npos;
        ++at;
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            return std::string_view::npos;
        const char quote = text[at++];
        // The value runs to the next quote of the same kind, so the other quote kind and '>' may
        // appear inside it.
        const size_t close = text.find(quote, at);
        if (close == std::string_view::npos)
            return std::string_view::npos;
        tag.attributes.emplace_back(LocalName(name), text.substr(at, close - at));
        at = close + 1;
    }
}

}  // namespace

std::string_view XmlStartTag::Attribute(std::string_view attribute) const
{
    // Duplicate names are kept in order of appearance, and the first one wins.
    for (const auto& [name, value] : attributes)
        if (name == attribute)
            return value;
    return {};
}

// Unlike Attribute, this tells an absent attribute apart from one whose value is empty.
bool XmlStartTag::Has(std::string_view attribute) const
{
    for (const auto& entry : attributes)
        if (entry.first == attribute)
            return true;
    return false;
}

std::vector<XmlStartTag> ReadXmlStartTags(std::string_view text)
{
    std::vector<XmlStartTag> tags;
    size_t at = 0;
    while (tags.size() < kMaxXmlTags) {
        at = text.find('<', at);
        // A '<' that is the last character cannot start a tag, so the scan stops there.
        if (at == std::string_view::npos || at + 1 >= text.size())
            break;
        const char next = text[at + 1];
        if (next == '?' || next == '!' || next == '/') {
            // A declaration, comment or end tag: passed over to its end.
            const std::string_view end = text.substr(at, 4) == "<!--" ? "-->" : ">";
            // The search starts after the two opening characters, so the "--" of "<!--" cannot
            // serve as the "--" of "-->".
            const size_t close = text.find(end, at + 2);
            if (close == std::string_view::npos)
                break;
            at = close + end.size();
            continue;
        }
        size_t nameEnd = at + 1;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        // A '<' followed by whitespace or a delimiter ends the whole list rather than being
        // skipped.
        if (nameEnd == at + 1)
            break;
        XmlStartTag tag;
        tag.name = LocalName(text.substr(at + 1, nameEnd - at - 1));
        const size_t after = ReadAttributes(text, nameEnd, tag);
        // A malformed or cut-off tag ends the list; the tags read before it are still returned.
        if (after == std::string_view::npos)
            break;
        tags.push_back(std::move(tag));
        at = after;
    }
    return tags;
}
