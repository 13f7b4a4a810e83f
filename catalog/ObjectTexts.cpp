/*
 * Maps each of the four object kinds to its tree group heading, its lower-case kind word and the
 * name of the VBA module behind it.
 */
#include "catalog/ObjectTexts.h"

#include "reader/TextUtil.h"

const char16_t* ObjectGroupText(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Form:
        return u"FORMS";
    case ObjectKind::Report:
        return u"REPORTS";
    case ObjectKind::Macro:
        return u"MACROS";
    case ObjectKind::Module:
        return u"MODULES";
    }
    // A value outside the four kinds falls back to the form's text, as ObjectKindWord does.
    return u"FORMS";
}

const char* ObjectKindWord(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Form:
        return "form";
    case ObjectKind::Report:
        return "report";
    case ObjectKind::Macro:
        return "macro";
    case ObjectKind::Module:
        return "module";
    }
    return "form";
}

// A form named Orders gives Form_Orders; a macro, or any other kind, gives the empty string.
std::string ObjectModuleName(const ScannedObject& object)
{
    const std::string name = U16ToUtf8(object.name);
    switch (object.kind) {
    case ObjectKind::Form:
        return "Form_" + name;
    case ObjectKind::Report:
        return "Report_" + name;
    case ObjectKind::Module:
        return name;
    default:
        return {};
    }
}
