// TextPreview.cpp: which files a file manager draws as its text preview page.
#include "platform/linux/icon/TextPreview.h"

GObjectPtr<GIcon> TextPreviewIcon(const struct stat& st, const char* content_type,
                                  const FileManagerProfile& profile, GtkIconTheme* theme)
{
    // An executable script keeps its type's icon (Caja 1.26.1 under menta).
    const bool previewed = profile.text_preview_icon != nullptr && S_ISREG(st.st_mode) &&
                           (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
                           content_type != nullptr &&
                           g_content_type_is_a(content_type, "text/plain");
    if (!previewed || theme == nullptr ||
        !gtk_icon_theme_has_icon(theme, profile.text_preview_icon))
        return nullptr;
    return GObjectPtr<GIcon>(g_themed_icon_new(profile.text_preview_icon));
}
