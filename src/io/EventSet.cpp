/*
 * Reads event files one after another into a single set of conditions, stopping at the first
 * refusal, so a caller gets every file or none.
 */
#include "io/EventSet.h"

#include <algorithm>

Outcome<EventSet> readEventFiles(const QStringList &paths, const EventReadOptions &options) {
    if (paths.isEmpty()) return Outcome<EventSet>::failure(QStringLiteral("no events file"));
    EventSet set;
    for (const QString &path : paths) {
        Outcome<EventTable> table = readEventFile(path, options);
        if (!table.ok()) return Outcome<EventSet>::failure(table.error());
        for (DesignCondition &condition : table.value().conditions) {
            // A linear search over the conditions gathered so far, which must run before the move
            // below empties the name.
            const bool taken = std::any_of(set.conditions.begin(), set.conditions.end(),
                                           [&](const DesignCondition &c) { return c.name == condition.name; });
            if (taken)
                return Outcome<EventSet>::failure(
                    QStringLiteral("%1: the condition \"%2\" comes from an earlier file too; rename one of the files")
                        .arg(path, QString::fromStdString(condition.name)));
            set.conditions.push_back(std::move(condition));
        }
        // Table notes lack the path, so it is added here; skippedRowsNote puts it in itself.
        for (const QString &note : table.value().notes) set.notes << path + QStringLiteral(": ") + note;
        const QString note = skippedRowsNote(path, table.value().skippedRows);
        if (!note.isEmpty()) set.notes << note;
    }
    return Outcome<EventSet>::success(std::move(set));
}
