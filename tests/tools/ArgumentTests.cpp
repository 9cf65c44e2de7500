/*
 * Checks parseRenderArguments, which turns the renderer's command line into RenderOptions or a
 * one-line error. One test pins the defaults of an empty line and shows how positional files, both
 * --set forms, --block, --rate, --seed and --format land on the options. The other feeds malformed
 * lines, each of which must fail with an error naming the problem.
 */
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

namespace
{
// Tokens are split on single spaces with no quote characters, so no argument in these tests can
// hold a space.
ParsedArguments parse (const char* line) { return parseRenderArguments (juce::StringArray::fromTokens (line, " ", "")); }
} // namespace

TEST (RenderArguments, GoodCommandLines)
{
    using Action = RenderOptions::Action;
    // An empty line is valid: demo action, 512-sample blocks, sample rate left at 0.0 and float32
    // output.
    const auto none = parse ("");
    ASSERT_TRUE (none.ok()) << none.error;
    EXPECT_EQ (none.options.action, Action::demo);
    EXPECT_EQ (none.options.blockSize, 512);
    EXPECT_EQ (none.options.sampleRate, 0.0);
    EXPECT_EQ (none.options.format, SampleFormat::float32);

    // Covers both "--set ID=VALUE" and "--set=ID=VALUE", keeps values as text with their units,
    // and keeps assignments in order; "--seed -3" shows that a negative number is taken as the
    // option's value, not as another option.
    const auto full = parse ("in.flac out.wav --set Mix=70 --set=EchoDelay=250ms --block 1 --rate 96000 --seed -3 --format 24");
    ASSERT_TRUE (full.ok()) << full.error;
    const auto& o = full.options;
    EXPECT_EQ (o.action, Action::render);
    EXPECT_EQ (o.inputPath, "in.flac");
    EXPECT_EQ (o.outputPath, "out.wav");
    ASSERT_EQ (o.assignments.size(), 2u);
    EXPECT_EQ (o.assignments[0].id, "Mix");
    EXPECT_EQ (o.assignments[0].value, "70");
    EXPECT_EQ (o.assignments[1].id, "EchoDelay");
    EXPECT_EQ (o.assignments[1].value, "250ms");
    EXPECT_EQ (o.blockSize, 1);
    EXPECT_EQ (o.sampleRate, 96000.0);
    EXPECT_EQ (o.seed, -3);
    EXPECT_EQ (o.format, SampleFormat::int24);

    struct Case
    {
        const char* line;
        Action action;
    };
    // "--help in.wav" still asks for help despite the file, and 8192, 22050 and 192000 are
    // accepted values at or inside the limits.
    for (const auto& c :
         { Case { "--list-parameters", Action::listParameters }, Case { "--help in.wav", Action::help }, Case { "-h", Action::help },
           Case { "--block 8192 --rate 22050", Action::demo }, Case { "--rate 192000 --format float", Action::demo } })
    {
        const auto r = parse (c.line);
        EXPECT_TRUE (r.ok()) << c.line << ": " << r.error;
        EXPECT_EQ (r.options.action, c.action) << c.line;
    }
}

TEST (RenderArguments, BadCommandLinesNameTheProblem)
{
    struct Case
    {
        const char* line;
        const char* errorContains;
    };
    // Block sizes 0 and 8193 sit just outside the accepted 1 to 8192, and "12x" and "2.5" must
    // fail too, so no partial or fractional parse is allowed; "nan" counts as not a number.
    const Case cases[] = {
        { "in.wav", "missing OUT" },
        { "a.wav b.wav c.wav", "too many files" },
        { "--set Mix", "expected ID=VALUE" },
        { "--set Mix=", "empty value for Mix" },
        { "--set =70", "missing parameter ID" },
        { "in.wav out.wav --set", "--set needs a value" },
        { "--block 0", "1 to 8192" },
        { "--block 8193", "1 to 8192" },
        { "--block 12x", "1 to 8192" },
        { "--block 2.5", "1 to 8192" },
        { "--rate 8000", "unsupported rate" },
        { "--rate 384000", "unsupported rate" },
        { "--rate fast", "not a number" },
        { "--rate nan", "not a number" },
        { "--seed x", "whole number" },
        { "--format 16", "float or 24" },
        { "--frobnicate", "unknown option" },
    };
    for (const auto& c : cases)
    {
        const auto r = parse (c.line);
        EXPECT_FALSE (r.ok()) << c.line;
        EXPECT_TRUE (r.error.contains (c.errorContains)) << c.line << " gave: " << r.error;
        // Each error must fit on one line.
        EXPECT_FALSE (r.error.containsChar ('\n')) << c.line;
    }
}
