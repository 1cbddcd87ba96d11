/*
 * Runs the table export. WriteTable checks any chosen channels and reads every header through
 * ReadTableHeaders. It then plans the columns, resolves each cursor's sources and lets
 * MergeTableRows fill and flush the buffer, writing what remains at the end. WriteTableFile wraps
 * this in a SafeSave, discarding it when the table was not fully written and committing it
 * otherwise.
 */
#include "TableExport.h"

#include "SafeSave.h"
#include "TableColumns.h"
#include "TableMerge.h"
#include "TextForms.h"
#include "Texts.h"

#include <vector>

namespace pellwin {

TableReport WriteTable(const ModGlobal& g, const TableRequest& request, TableSink& sink) {
    TableReport report;
    // Chosen channels are checked before any file is opened, so a bad number fails with nothing
    // read or written.
    if (request.channels)
        for (const int c : *request.channels)
            if (c < 0 || c > HighestChannel(request.payload)) {
                report.error = "Rudak " + std::string(PayloadText(request.payload)) + " has no channel " + IntText(c) + ".";
                return report;
            }
    std::vector<TableCursor> cursors;
    cursors.reserve(request.inputs.size());
    report.error = ReadTableHeaders(request, cursors);
    if (!report.error.empty())
        return report;
    std::vector<const WodHeader*> headers;
    for (const TableCursor& c : cursors) {
        headers.push_back(&c.header());
        if (std::string repeated = RepeatedChannelsText(c.header(), c.input->path); !repeated.empty())
            report.warnings.push_back(std::move(repeated));
    }
    const std::vector<ColumnKey> columns = PlanColumns(headers, request.channels);
    for (TableCursor& c : cursors)
        c.sources = ResolveSources(g, request.payload, columns, c.header());

    std::string out = TableHeaderRow(g, request.payload, columns);
    // Room past the flush size for roughly one more row, so an append before a flush seldom
    // reallocates.
    out.reserve(kTableFlushAt + 32 + columns.size() * 26);
    DisagreementLog disagreements;
    report.error = MergeTableRows(cursors, request, columns.size(), sink, out, report.rows, disagreements);
    report.disagreements = disagreements.items();
    // Bytes still below the flush size go out here, but only when the merge itself succeeded.
    if (report.error.empty() && !out.empty() && !sink.write(out))
        report.error = sink.errorText();
    report.written = report.error.empty();
    return report;
}

namespace {

class SaveSink : public TableSink {
public:
    explicit SaveSink(SafeSave& save) : save_(save) {}
    bool write(std::string_view bytes) override { return save_.write(bytes); }
    std::string errorText() const override { return WriteFailure(save_); }

    static std::string WriteFailure(const SafeSave& save) {
        return WriteFailureText(save.target(), save.errorText(), save.targetReplaced());
    }

private:
    SafeSave& save_;
};

} // namespace

TableReport WriteTableFile(const ModGlobal& g, const TableRequest& request, const std::string& path) {
    SafeSave save(path);
    if (!save.open()) {
        TableReport report;
        report.error = OpenOutputFailureText(path, save.errorText());
        return report;
    }
    SaveSink sink(save);
    TableReport report = WriteTable(g, request, sink);
    if (!report.written) {
        // Discarding leaves any existing file at the path as it was.
        save.discard();
        return report;
    }
    // A failed commit turns the report back to not written, with the save's own error text.
    if (!save.commit()) {
        report.written = false;
        report.error = SaveSink::WriteFailure(save);
    }
    return report;
}

} // namespace pellwin
