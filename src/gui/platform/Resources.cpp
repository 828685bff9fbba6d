/*
 * Keeps dialog templates in an id-keyed map that registrars fill during static initialisation. The
 * map is reached through a function so it exists before any registrar runs, and a repeated id
 * replaces the earlier template.
 */
#include "platform/Resources.h"
#include <map>

namespace {
std::map<int, const DLGTEMPLATE*>& table() {
    static std::map<int, const DLGTEMPLATE*> t;
    return t;
}
} // namespace

DialogTemplateRegistrar::DialogTemplateRegistrar(int id, const DLGTEMPLATE* tmpl) {
    table()[id] = tmpl;
}

const DLGTEMPLATE* FindDialogTemplate(const std::string& module, int id) {
    if (module != kVokModuleName) return nullptr;
    auto it = table().find(id);
    return it == table().end() ? nullptr : it->second;
}
