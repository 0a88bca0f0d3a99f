// ChooserList.cpp: prints what GTK's application chooser offers for each content type
// given, one "TYPE ID" line per application, as a file manager's "Open With Other
// Application" dialog shows it (recommended, fallback and other applications).
#include <gtk/gtk.h>

#include <cstdio>

namespace {

// The chooser keeps its applications in a tree view's model, in the column of GAppInfo.
void PrintApplications(GtkWidget* widget, const char* type)
{
    if (GTK_IS_TREE_VIEW(widget)) {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget));
        for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
            if (gtk_tree_model_get_column_type(model, column) != G_TYPE_APP_INFO)
                continue;
            GtkTreeIter row;
            for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
                 more = gtk_tree_model_iter_next(model, &row)) {
                GAppInfo* app = nullptr;
                gtk_tree_model_get(model, &row, column, &app, -1);
                if (app != nullptr)
                    std::printf("%s %s\n", type, g_app_info_get_id(app));
                g_clear_object(&app);
            }
        }
    }
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next)
            PrintApplications(GTK_WIDGET(child->data), type);
        g_list_free(children);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv))
        return 2;
    for (int i = 1; i < argc; ++i) {
        GtkWidget* chooser = gtk_app_chooser_widget_new(argv[i]);
        g_object_ref_sink(chooser);
        gtk_app_chooser_widget_set_show_other(GTK_APP_CHOOSER_WIDGET(chooser), TRUE);
        PrintApplications(chooser, argv[i]);
        g_object_unref(chooser);
    }
    return 0;
}
