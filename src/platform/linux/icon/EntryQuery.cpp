// EntryQuery.cpp: the attributes of an entry's query, in the four forms it takes.
#include "platform/linux/icon/EntryQuery.h"

#include <string>

#include "platform/linux/icon/CustomIcon.h"
#include "platform/linux/icon/ShownThumbnail.h"
#include "platform/linux/icon/Thumbnail.h"

namespace {

// GIO's icon names, file type, content type and size: everything the choice of a theme
// icon needs.
constexpr char kEntryAttributes[] = G_FILE_ATTRIBUTE_STANDARD_ICON
    "," G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
    "," G_FILE_ATTRIBUTE_STANDARD_SIZE;

}  // namespace

bool OneQuery(const struct stat& entry, const std::string& preference)
{
    return S_ISREG(entry.st_mode) && preference != "never";
}

status_t EntryInfo(GFile* file, const FileManagerProfile& profile, bool thumbnail,
                   GObjectPtr<GFileInfo>* info)
{
    const bool custom = profile.custom_icon || profile.custom_icon_name;
    static const std::string kinds[2][2] = {
        {kEntryAttributes, std::string(kEntryAttributes) + "," + kThumbnailAttributes},
        {std::string(kEntryAttributes) + "," + kCustomIconAttributes,
         std::string(kEntryAttributes) + "," + kCustomIconAttributes + "," +
             kThumbnailAttributes}};
    return Queried(file, kinds[custom][thumbnail].c_str(), G_FILE_QUERY_INFO_NONE, info);
}
