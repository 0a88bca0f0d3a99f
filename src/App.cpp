// App.cpp: launch intake and the conversion job.
#include "App.h"

#include <cstdio>

#include "platform/Bitmap.h"
#include "platform/InterfaceDefs.h"
#include "platform/NodeInfo.h"
#include "platform/OutputFile.h"
#include "platform/PassedOver.h"
#include "platform/Path.h"
#include "platform/String.h"
#include "point/IconSampler.h"

namespace {

// B_UNSUPPORTED is a point file written on a file system that keeps no types: written,
// not passed over.
bool PassedOver(status_t status)
{
    return status != B_OK && status != B_UNSUPPORTED;
}

// Tells a user who asks why the entry got no point file.
void ReportFailure(const char* entry, status_t status)
{
    if (PassedOver(status))
        ReportPassedOver(entry, status);
}

void ReportFailure(const entry_ref& ref, status_t status)
{
    if (!PassedOver(status))
        return;
    const BPath path(&ref);
    ReportPassedOver(path.InitCheck() == B_OK ? path.Path() : ref.name.c_str(), status);
}

}  // namespace

QuesselApp::QuesselApp()
    : BApplication("application/x-vnd.kestrune.quessel")
{
}

QuesselApp::~QuesselApp() = default;

bool QuesselApp::QuitRequested()
{
    return true;
}

void QuesselApp::ArgvReceived(int32 argc, char** argv)
{
    // A quit signal stops the batch before its next entry; the one in progress is finished.
    for (int32 i = 1; i < argc && !QuitSignalReceived(); ++i) {
        std::printf("ArgvReceived() on %s\n", argv[i]);
        entry_ref ref;
        const status_t resolved = get_ref_for_path(argv[i], &ref);
        ReportFailure(argv[i], resolved == B_OK ? MakeTrelvix(ref) : resolved);
    }
    PostMessage(B_QUIT_REQUESTED);
}

void QuesselApp::RefsReceived(BMessage* msg)
{
    std::printf("RefsReceived():\n");
    msg->PrintToStream();
    entry_ref ref;
    for (int32 idx = 0; !QuitSignalReceived() && msg->FindRef("refs", idx, &ref) == B_OK; ++idx) {
        std::printf("RefsReceived() on item %d\n", int(idx));
        ReportFailure(ref, MakeTrelvix(ref));
    }
    PostMessage(B_QUIT_REQUESTED);
}

status_t QuesselApp::MakeTrelvix(entry_ref& ref)
{
    BBitmap icon(BRect(0, 0, B_LARGE_ICON - 1, B_LARGE_ICON - 1), 0, B_CMAP8, B_ANY_BYTES_PER_ROW,
                 B_MAIN_SCREEN_ID);
    const status_t retval = BNodeInfo::GetTrackerIcon(&ref, &icon, B_LARGE_ICON);
    if (retval != B_OK)
        return retval;
    std::printf("Got the icon.\n");

    const color_map* colours = system_colors();
    const rgb_color* colours_8bit = colours->color_list;

    BPath path(&ref);
    if (path.InitCheck() != B_OK)
        return path.InitCheck();
    BString str(path.Path());
    str += ".trelvix";
    std::printf("Opening %s...\n", str.String());

    // The point file is written unseen and takes its name only when whole and typed: until
    // then the name shows the earlier file, if any, as it was. It carries the icon's pixels,
    // so an icon drawn from a picture others may not read makes a file only its owner may.
    OutputFile fp;
    const mode_t allowed = icon.IsPrivate() ? OutputFile::kOwnerOnly : OutputFile::kAnyPermissions;
    if (const status_t opened = fp.Open(str.String(), allowed); opened != B_OK)
        return opened;
    PointWriter writer(fp.Stream());
    writer.WriteComments();
    writer.WriteCount();
    SampleIcon(static_cast<const uint8*>(icon.Bits()), icon.BytesPerRow(), colours_8bit, writer,
               stdout);
    // After a failed write, Commit discards the file and returns that failure.
    if (!writer.Finish())
        return fp.Commit();

    BNode node(&fp);
    if (node.InitCheck() != B_OK)
        return node.InitCheck();
    BNodeInfo ni(&node);
    if (ni.InitCheck() != B_OK)
        return ni.InitCheck();
    const status_t typed = ni.SetType("text/plain");
    // A file system without types keeps none for any file: this one goes out untyped.
    if (typed != B_OK && typed != B_UNSUPPORTED)
        return typed;
    const status_t committed = fp.Commit();
    return committed != B_OK ? committed : typed;
}
