/*
 * Packs and unpacks cabinets through libgcab, with GRef holding the library objects so that every
 * return path releases them. Both forms of MakeCabFile take the same path: gather the members in
 * one folder, add it to a cabinet, replace the target file, write, close, and delete the target if
 * either of the last two fails. ExpandCabFaile loads a cabinet and lets onExtract decide member by
 * member, collecting its findings in an ExpandCtx that is judged after the extraction.
 */
#include "platform/files/TUtyCab.h"

#include <QFile>
#include <QFileInfo>

#include <libgcab.h>

namespace
{

// Owns one reference and drops it at the end of the scope; a null pointer, as after a failed open,
// is skipped. It must not be copied, since both copies would release the same object.
template <typename T> struct GRef {
    T *p = nullptr;
    ~GRef()
    {
        if (p)
            g_object_unref(p);
    }
};

struct ProgressCtx {
    const TUtyCab::Progress *progress;
    qint64 total;
    qint64 done = 0;
    // Starts below any real percentage, so that even a first value of 0 is reported.
    int last = -1;
};

gboolean onFile(GCabFile *file, gpointer data)
{
    auto *ctx = static_cast<ProgressCtx *>(data);
    // Adds the whole size of a member at once, so progress moves by member and not by byte.
    ctx->done += qint64(gcab_file_get_size(file));
    // 250 of 1000 bytes give 25; an empty source has a total of 0 and counts as 100 instead of
    // dividing by it. Equal percentages in a row are reported once.
    const int pct = ctx->total > 0 ? int(ctx->done * 100 / ctx->total) : 100;
    if (ctx->progress && *ctx->progress && pct != ctx->last) {
        ctx->last = pct;
        (*ctx->progress)(pct);
    }
    return TRUE;
}

// Takes over the error and frees it, so the caller must not touch err afterwards. A null err gives
// "cabinet: failed".
QString takeError(GError *err, const char *step)
{
    const QString text = QStringLiteral("%1: %2").arg(
        QString::fromLatin1(step), err ? QString::fromUtf8(err->message) : QStringLiteral("failed"));
    if (err)
        g_error_free(err);
    return text;
}

} // namespace

int TUtyCab::MakeCabFile(const QString &cabPath, const QString &sourcePath, const QString &memberName,
    const Progress &progress, QString *error)
{
    const QFileInfo src(sourcePath);
    // Refuses folders as well as missing paths, before anything at cabPath is touched.
    if (!src.isFile()) {
        if (error)
            *error = QStringLiteral("cabinet: no source file %1").arg(sourcePath);
        return -1;
    }
    GError *err = nullptr;
    GRef<GCabCabinet> cab { gcab_cabinet_new() };
    GRef<GCabFolder> folder { gcab_folder_new(GCAB_COMPRESSION_MSZIP) };
    GRef<GFile> in { g_file_new_for_path(QFile::encodeName(sourcePath).constData()) };
    GRef<GCabFile> member { gcab_file_new_with_file(memberName.toUtf8().constData(), in.p) };
    bool ok = gcab_folder_add_file(folder.p, member.p, FALSE, nullptr, &err);
    if (ok)
        ok = gcab_cabinet_add_folder(cab.p, folder.p, &err);
    if (!ok) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    // The old cabinet goes only after the members have been gathered; a failure from here on
    // leaves no cabinet at all, old or new. Because the file is then created anew,
    // G_FILE_CREATE_PRIVATE can give it owner-only access.
    QFile::remove(cabPath);
    GRef<GFile> out { g_file_new_for_path(QFile::encodeName(cabPath).constData()) };
    GRef<GFileOutputStream> os { g_file_replace(
        out.p, nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr, &err) };
    if (!os.p) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    ProgressCtx ctx { &progress, src.size() };
    ok = gcab_cabinet_write_simple(cab.p, G_OUTPUT_STREAM(os.p), onFile, &ctx, nullptr, &err);
    // GLib wants an empty error pointer for each call, and err may already be set by the write.
    // The close counts as part of writing, since it can still fail.
    GError *closeErr = nullptr;
    const bool closed = g_output_stream_close(G_OUTPUT_STREAM(os.p), nullptr, &closeErr);
    if (!ok || !closed) {
        // A write error is reported in preference to a close error, which is then only freed.
        if (error)
            *error = takeError(ok ? closeErr : err, "cabinet");
        else if (closeErr)
            g_error_free(closeErr);
        if (!ok && closeErr)
            g_error_free(closeErr);
        QFile::remove(cabPath);
        return -1;
    }
    return 0;
}

int TUtyCab::MakeCabFile(
    const QString &cabPath, const QList<QPair<QString, QByteArray>> &members, QString *error)
{
    GError *err = nullptr;
    GRef<GCabCabinet> cab { gcab_cabinet_new() };
    GRef<GCabFolder> folder { gcab_folder_new(GCAB_COMPRESSION_MSZIP) };
    for (const auto &m : members) {
        // g_bytes_new copies the contents and the member keeps its own reference, so the local one
        // can be dropped at once.
        GBytes *bytes = g_bytes_new(m.second.constData(), gsize(m.second.size()));
        GRef<GCabFile> member { gcab_file_new_with_bytes(m.first.toUtf8().constData(), bytes) };
        g_bytes_unref(bytes);
        if (!gcab_folder_add_file(folder.p, member.p, FALSE, nullptr, &err)) {
            if (error)
                *error = takeError(err, "cabinet");
            return -1;
        }
    }
    if (!gcab_cabinet_add_folder(cab.p, folder.p, &err)) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    QFile::remove(cabPath);
    GRef<GFile> out { g_file_new_for_path(QFile::encodeName(cabPath).constData()) };
    GRef<GFileOutputStream> os { g_file_replace(
        out.p, nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr, &err) };
    if (!os.p) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    const bool ok = gcab_cabinet_write_simple(cab.p, G_OUTPUT_STREAM(os.p), nullptr, nullptr, nullptr, &err);
    GError *closeErr = nullptr;
    const bool closed = g_output_stream_close(G_OUTPUT_STREAM(os.p), nullptr, &closeErr);
    if (!ok || !closed) {
        // The text is built even when the caller passes no error pointer, because takeError also
        // frees the error.
        const QString text = takeError(ok ? closeErr : err, "cabinet");
        if (!ok && closeErr)
            g_error_free(closeErr);
        if (error)
            *error = text;
        QFile::remove(cabPath);
        return -1;
    }
    return 0;
}

namespace
{

struct ExpandCtx {
    const QStringList *wanted;
    QStringList names; // wanted spellings met so far
    QString duplicate;
};

// TRUE writes the member, FALSE leaves it out. With "data.txt" wanted, a member "DATA.TXT" is
// written as "data.txt". A second match is only noted here and skipped; ExpandCabFaile turns it
// into the failure.
gboolean onExtract(GCabFile *file, gpointer data)
{
    auto *ctx = static_cast<ExpandCtx *>(data);
    const QString name = QString::fromUtf8(gcab_file_get_name(file));
    for (const QString &w : *ctx->wanted) {
        if (name.compare(w, Qt::CaseInsensitive) != 0)
            continue;
        if (ctx->names.contains(w)) {
            ctx->duplicate = w;
            return FALSE;
        }
        ctx->names << w;
        gcab_file_set_extract_name(file, w.toUtf8().constData());
        return TRUE;
    }
    return FALSE;
}

} // namespace

int TUtyCab::ExpandCabFaile(const QString &cabPath, const QString &folder, const QStringList &wanted,
    QStringList *written, QString *error)
{
    if (written)
        written->clear();
    // One unfit name refuses the whole call before the cabinet is opened: an empty one, "a/b",
    // "..", or ".x". These names later become the file names written.
    for (const QString &w : wanted) {
        // The list is the caller's own; still, nothing may leave the folder.
        if (w.isEmpty() || w.contains(QLatin1Char('/')) || w.contains(QLatin1Char('\\'))
            || w.startsWith(QLatin1Char('.'))) {
            if (error)
                *error = QStringLiteral("cabinet: member name not allowed: %1").arg(w);
            return -1;
        }
    }
    GError *err = nullptr;
    GRef<GFile> in { g_file_new_for_path(QFile::encodeName(cabPath).constData()) };
    GRef<GFileInputStream> is { g_file_read(in.p, nullptr, &err) };
    if (!is.p) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    GRef<GCabCabinet> cab { gcab_cabinet_new() };
    if (!gcab_cabinet_load(cab.p, G_INPUT_STREAM(is.p), nullptr, &err)) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    ExpandCtx ctx { &wanted, {}, {} };
    GRef<GFile> out { g_file_new_for_path(QFile::encodeName(folder).constData()) };
    const bool ok = gcab_cabinet_extract_simple(cab.p, out.p, onExtract, &ctx, nullptr, &err);
    // Tested before ok, because skipping the second copy does not itself make the extraction fail.
    // The first copy may already be in the folder when -1 is returned.
    if (!ctx.duplicate.isEmpty()) {
        if (err)
            g_error_free(err);
        if (error)
            *error = QStringLiteral("cabinet: member named twice: %1").arg(ctx.duplicate);
        return -1;
    }
    if (!ok) {
        if (error)
            *error = takeError(err, "cabinet");
        return -1;
    }
    // The names come in cabinet order. A wanted name the cabinet lacks is no error, so the caller
    // has to compare this list with its own.
    if (written)
        *written = ctx.names;
    return 0;
}
