/*
 * Asks in dialogs for what `vokrec record --choose` lacks: a folder when none is set, then an item
 * list file unless one was given. Returns 0 when filled, 1 on a cancelled dialog, 2 for an
 * unreadable file.
 */
#include "Choose.h"
#include "locate/AnalyseJson.h"
#include "platform/FileDialogs.h"
#include "base/MessageBox.h" // IDOK
#include "session/ItemList.h"
#include <cstdio>

int ChooseFolderAndItems(std::string& folder, std::vector<std::string>& items, bool& haveList) {
    if (folder.empty() && !BrowseForFolder("Folder to record into", folder)) return 1;
    if (haveList) return 0;
    CFileDialogX dlg("txt", "", 0, "Item lists (*.txt)|*.txt|All files (*)|*||", "Item list",
                     folder);
    if (dlg.DoModal() != IDOK) return 1;
    ItemList list;
    if (!list.ReadFile(dlg.GetPathName())) {
        std::fprintf(stderr, "vokrec record: cannot read item file %s: %s\n",
                     MessageText(dlg.GetPathName()).c_str(), list.Error().c_str());
        return 2;
    }
    items = list.Items();
    haveList = true;
    return 0;
}
