/*
 * Builds factory preset files from two tab-separated tables. One table holds parameter presets
 * (bank, name, two text columns passed on to the saver, and assignments); the other holds MIDI
 * mappings (name, two text columns, and id=controller pairs). generate reads both tables before
 * writing anything, so a malformed table stops the run early. Each row then gets a fresh
 * processor, has its settings applied, and is saved under presets, presets/bank or midi in the
 * output folder. The first failure returns at once with a message naming the table and line, and
 * paths already written stay listed in Result::written.
 */
#include "tools/presets/FactoryBank.h"

#include "halvex/state/PresetFileExtension.h"
#include "plugin/processor/VelmoraProcessor.h"
#include "tools/render/ParameterAssignments.h"
#include "tools/render/PresetIO.h"

namespace FactoryBank
{
namespace
{
    struct Row
    {
        // The 1-based line number in the file, used in error messages.
        int line = 0;
        juce::StringArray cells;
    };

    /** Tab-separated rows after the header line; '#' lines and blank lines are comments. */
    juce::String readTable (const juce::File& file, int columns, std::vector<Row>& rows)
    {
        if (! file.existsAsFile())
            return "no table at " + file.getFullPathName();

        juce::StringArray lines;
        file.readLines (lines);
        bool headerSeen = false;

        for (int i = 0; i < lines.size(); ++i)
        {
            // Strips a trailing carriage return so tables saved with CRLF line endings parse the
            // same.
            const auto text = lines[i].trimCharactersAtEnd ("\r");
            // A '#' counts only in the first column; an indented '#' line is read as data.
            if (text.trim().isEmpty() || text.startsWithChar ('#'))
                continue;

            // The first non-comment line is the header and is skipped whatever it contains.
            if (! headerSeen)
            {
                headerSeen = true;
                continue;
            }

            auto cells = juce::StringArray::fromTokens (text, "\t", {});
            // Short rows are padded with empty cells, so trailing empty columns may be left off.
            // For example, a 3-cell row in the 5-column table gains two empty cells, while a row
            // with too many cells is an error.
            while (cells.size() < columns)
                cells.add ({});

            if (cells.size() != columns)
                return file.getFileName() + " line " + juce::String (i + 1) + ": expected " + juce::String (columns) + " columns";

            cells.trim();
            // Rows are appended to the caller's vector, which is never cleared here.
            rows.push_back ({ i + 1, cells });
        }

        return {};
    }

    juce::String where (const juce::File& table, const Row& row) { return table.getFileName() + " line " + juce::String (row.line) + ": "; }

    bool isLegalName (const juce::String& name)
    {
        // Refuses empty names, names starting with '.', and any name createLegalFileName would
        // change, such as one containing a path separator.
        return name.isNotEmpty() && ! name.startsWithChar ('.') && juce::File::createLegalFileName (name) == name;
    }

    std::vector<ParameterAssignment> parseAssignments (const juce::String& text)
    {
        std::vector<ParameterAssignment> result;
        // Space-separated id=value tokens, split at the first '='. "Mix=50 Mode=Rand" gives two
        // pairs, "a=b=c" gives id a with value "b=c", and a token with no '=' gives an empty
        // value.
        for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
            if (token.isNotEmpty())
                result.push_back ({ token.upToFirstOccurrenceOf ("=", false, false), token.fromFirstOccurrenceOf ("=", false, false) });
        return result;
    }
} // namespace

Result generate (const juce::File& presetsTable, const juce::File& mappingsTable, const juce::File& outputFolder)
{
    Result result;
    std::vector<Row> presets, mappings;

    // Both tables are read and checked before any preset is written.
    if (result.error = readTable (presetsTable, 5, presets); result.error.isNotEmpty())
        return result;
    if (result.error = readTable (mappingsTable, 4, mappings); result.error.isNotEmpty())
        return result;

    for (const auto& row : presets)
    {
        const auto& bank = row.cells[0];
        const auto& name = row.cells[1];

        // The bank is optional and only checked when present; the name is always required.
        if (! isLegalName (name) || (bank.isNotEmpty() && ! isLegalName (bank)))
        {
            result.error = where (presetsTable, row) + "bank and name must be legal file names";
            return result;
        }

        // Every preset starts from the defaults, so a row lists only what it changes.
        const auto instance = VelmoraProcessor::create();
        auto& processor = *instance;
        if (const auto problem = applyAssignments (processor, parseAssignments (row.cells[4])); problem.isNotEmpty())
        {
            result.error = where (presetsTable, row) + problem;
            return result;
        }

        auto folder = outputFolder.getChildFile ("presets");
        if (bank.isNotEmpty())
            folder = folder.getChildFile (bank);

        const auto file = folder.getChildFile (name + halvex::presetFileExtension);
        // Only a clash with a file written in this same run is an error; a file left from an
        // earlier run is overwritten.
        if (file.existsAsFile() && result.written.contains (file.getFullPathName()))
        {
            result.error = where (presetsTable, row) + "a preset named " + name + " is already in this bank";
            return result;
        }

        if (result.error = PresetIO::saveParameterPreset (processor, file, row.cells[2], row.cells[3]); result.error.isNotEmpty())
            return result;

        result.written.add (file.getFullPathName());
    }

    for (const auto& row : mappings)
    {
        const auto& name = row.cells[0];
        if (! isLegalName (name))
        {
            result.error = where (mappingsTable, row) + "the name must be a legal file name";
            return result;
        }

        // A fresh instance per row, so its mapper starts without mappings from earlier rows.
        const auto instance = VelmoraProcessor::create();
        auto& mapper = instance->getMidiMapper();
        const auto ids = mapper.getParamIDs();

        for (const auto& pair : parseAssignments (row.cells[3]))
        {
            const auto controller = pair.value.getIntValue();
            // The value must be digits only and at most 127, the MIDI controller range. For
            // example, "Mix=74" maps controller 74, while "Mix=-1" fails on its '-'.
            if (! ids.contains (pair.id) || ! pair.value.containsOnly ("0123456789") || controller > 127)
            {
                result.error = where (mappingsTable, row) + "bad mapping " + pair.id + "=" + pair.value;
                return result;
            }
            mapper.mapControllerToParam (controller, pair.id);
        }

        // Mapping presets have no bank and all go into the single midi folder.
        const auto file = outputFolder.getChildFile ("midi").getChildFile (name + halvex::presetFileExtension);
        if (result.error = PresetIO::saveMidiMappingPreset (*instance, file, row.cells[1], row.cells[2]); result.error.isNotEmpty())
            return result;

        result.written.add (file.getFullPathName());
    }

    return result;
}
} // namespace FactoryBank
