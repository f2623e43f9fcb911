#pragma once

#include <pugixml.hpp>

#include <string>

// The Latin-1 text of a node, and the "<Reply EC= ED=/>" answer of the connector's pages.
namespace chsim {

inline std::string xmlText(const pugi::xml_node& node)
{
    struct Writer : pugi::xml_writer
    {
        std::string out;
        void write(const void* data, size_t size) override
        {
            out.append(static_cast<const char*>(data), size);
        }
    } w;
    node.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_latin1);
    return w.out;
}

inline std::string replyXml(const std::string& ec, const std::string& ed)
{
    pugi::xml_document doc;
    auto root = doc.append_child("Reply");
    root.append_attribute("EC") = ec.c_str();
    root.append_attribute("ED") = ed.c_str();
    return xmlText(root);
}

} // namespace chsim
