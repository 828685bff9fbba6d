// Values remembered for the user between runs (the platform's per-user
// settings store), in a group named by any text: the group is kept under a
// digest of that text, so a path or other text of any length may name it.
#pragma once
#include "base/Export.h"
#include <string>

class VOK_API CUserSettings {
  public:
    // The group of the application's settings for key (e.g. a folder's path).
    explicit CUserSettings(const std::string& key);
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    void Set(const std::string& name, const std::string& value);
    // Removes name and everything below it ("notes" removes "notes/x").
    void Remove(const std::string& name);
    // Written to the store now.
    void Sync();

  private:
    std::string m_group;
};
