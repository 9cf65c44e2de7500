/*
 * Builds the preferences page: a captioned language box, a restart notice that stays hidden until
 * a language is picked, and the update-check toggle. Picking an entry maps its display name to a
 * short code, hands the code to the localisation manager at once and shows the notice written in
 * that language. The toggle reports its new state only through the callback given at construction.
 * Item ids in the box are entry index plus one throughout.
 */
#include "plugin/editor/VelmoraPrefsComp.h"

#include "plugin/processor/VelmoraLocalisedStringsManager.h"

namespace
{
// The bytes are read as UTF-8, so accented names written as escaped literals come out as intended.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

VelmoraPrefsComp::SettingComp::SettingComp (const juce::String& text, juce::Component& c) : control (c)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (caption);
    addAndMakeVisible (control);
}

void VelmoraPrefsComp::SettingComp::resized()
{
    auto area = getLocalBounds();
    // The caption gets two fifths of the row and the control the rest; at 500 px that is 200 and
    // 300.
    caption.setBounds (area.removeFromLeft (area.getWidth() * 2 / 5));
    control.setBounds (area);
}

//==============================================================================
const juce::StringArray& VelmoraPrefsComp::getEntries()
{
    // Item ids 1 to 4 in this order; the names are shown as written, whatever the language.
    static const juce::StringArray entries { "English", utf8 ("Espa\xc3\xb1ol"),
                                             utf8 ("Fran\xc3\xa7"
                                                   "ais"),
                                             utf8 ("Portugu\xc3\xaas (br)") };
    return entries;
}

juce::String VelmoraPrefsComp::codeForEntry (const juce::String& entry)
{
    const auto lower = entry.toLowerCase();
    // The "port" test comes first because the first two letters of that entry would not give "pt";
    // any other entry yields its first two letters, so "English" gives "en".
    return lower.startsWith ("port") ? juce::String ("pt") : lower.substring (0, 2);
}

juce::String VelmoraPrefsComp::noticeFor (const juce::String& code)
{
    if (code == "en")
        return "The language will change when the plugin will be restarted";
    if (code == "es")
        return utf8 ("El idioma cambiar\xc3\xa1 cuando se reiniciar\xc3\xa1 el plugin");
    if (code == "fr")
        return utf8 ("La langue sera mise \xc3\xa0 jour \xc3\xa0 la prochaine ouverture du plugin");
    if (code == "pt")
        return utf8 ("O idioma ser\xc3\xa1 alterado quando o plugin for reciniciado");
    return {};
}

VelmoraPrefsComp::VelmoraPrefsComp (VelmoraLocalisedStringsManager& l, bool checkForUpdates, std::function<void (bool)> onUpdateCheck)
    : localisation (l),
      updateCheckChanged (std::move (onUpdateCheck)),
      languageSetting (TRANS ("Language"), languageBox),
      updateToggle (TRANS ("Automatically check for new versions"))
{
    // Ids start at 1 because a combo-box id of 0 means nothing is selected.
    languageBox.addItemList (getEntries(), 1);
    // An entry whose code matches the stored language is selected silently; if none matches, the
    // box is left with no selection rather than a wrong one.
    for (int i = 0; i < getEntries().size(); ++i)
        if (codeForEntry (getEntries()[i]) == localisation.getLanguage())
            languageBox.setSelectedId (i + 1, juce::dontSendNotification);
    // The listener is added after the initial selection, so setting up the box cannot store a
    // language or show the notice.
    languageBox.addListener (this);

    updateToggle.setToggleState (checkForUpdates, juce::dontSendNotification);
    updateToggle.addListener (this);

    notice.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (languageSetting);
    // Added hidden; comboBoxChanged makes it visible once a language with a notice is chosen.
    addChildComponent (notice);
    addAndMakeVisible (updateToggle);
}

VelmoraPrefsComp::~VelmoraPrefsComp()
{
    languageBox.removeListener (this);
    updateToggle.removeListener (this);
}

void VelmoraPrefsComp::resized()
{
    using juce::jmax;
    using juce::jmin;
    const int W = getWidth(), H = getHeight();
    // Everything is sized from a tenth of the height: at H = 300, u = 30, m = 7 by integer
    // division, and gap = 15.
    const int u = juce::roundToInt (0.1 * H), m = u / 4, gap = u / 2;

    const int avail = jmax (H - 2 * m, 0);
    // With H = 300, avail = 286 and first = 45, so the language row starts at y = 52.
    const int first = jmin (u + gap, avail); // an empty title band
    int rest = avail - first;
    const int width = jmax (W - 2 * m, 0);

    int y = m + first;
    // Each band is capped by what is left, so on a short page later rows shrink to zero height
    // instead of overflowing, and rest never goes negative.
    const int settingH = jmin (u, rest);
    languageSetting.setBounds (m, y, width, settingH);
    rest -= settingH;
    y += settingH;

    const int noticeH = jmin (u, rest);
    notice.setBounds (m, y, width, noticeH);
    rest -= noticeH;
    y += noticeH;

    const int gap2 = jmin (2 * gap, rest);
    rest -= gap2;
    y += gap2;
    // The toggle is inset by a tenth of the usable width; its width is floored at zero.
    const int indent = (int) (0.1 * width);
    updateToggle.setBounds (m + indent, y, jmax (width - indent, 0), jmin (u, rest));
}

void VelmoraPrefsComp::comboBoxChanged (juce::ComboBox*)
{
    // An id of 0, meaning no selection, gives index -1 and is rejected by the range check.
    const auto index = languageBox.getSelectedId() - 1;
    if (! juce::isPositiveAndBelow (index, getEntries().size()))
        return;

    const auto code = codeForEntry (getEntries()[index]);
    // The language is stored before the notice is looked up, so it is set even for a code that has
    // no notice.
    localisation.setLanguage (code);

    const auto text = noticeFor (code);
    if (text.isEmpty())
        return;

    notice.setText (text, juce::dontSendNotification);
    notice.setVisible (true);
    resized();
}

void VelmoraPrefsComp::buttonClicked (juce::Button*)
{
    // The callback may be empty, so it is tested before the call.
    if (updateCheckChanged)
        updateCheckChanged (updateToggle.getToggleState());
}
