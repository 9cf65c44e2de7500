/*
 * Lets the user save the current preset into a bank folder, and create new bank folders, from a
 * form that switches between three modes. The modes are the editing form, a question about
 * replacing an existing file, and a notice that no bank is selected; setMode shows only the mode's
 * children. save() checks the bank and the name, then either asks about replacing (keeping the
 * file in pendingFile) or calls write, which hands author and description to the manager, saves,
 * and notifies listeners. CreateBankComponent is a strip that slides up from the bottom; its
 * buttons call back into the owner's createBank and hideCreateBank, and the new folder goes under
 * the bank that was selected when the strip opened.
 */
#include "halvex/windows/SavePresetComponent.h"

#include "halvex/lookandfeel/HalvexColourIds.h"
#include "halvex/lookandfeel/HalvexLookAndFeel.h"
#include "halvex/state/PresetFileManager.h"
#include "halvex/windows/PresetsBrowser.h"

namespace halvex
{
namespace
{
    using juce::roundToInt;

    // Sets the font for text typed later and also applies it to the text already in the editor.
    void setFontOf (juce::TextEditor& editor, float height)
    {
        const juce::Font font (height);
        editor.setFont (font);
        editor.applyFontToAllText (font);
    }

    /** A button as wide as its best width for a height, cut down to the room left. */
    int bestWidth (juce::TextButton& button, int height, int room)
    {
        // Never returns less than 0 or more than the room left. For example, a best width of 80
        // with 50 px of room gives 50, and a negative room gives 0.
        return juce::jlimit (0, std::max (room, 0), button.getBestWidthForHeight (height));
    }
} // namespace

//==============================================================================
CreateBankComponent::CreateBankComponent (SavePresetComponent& o)
    : owner (&o), createButton (TRANS ("create bank")), cancelButton (TRANS ("cancel"))
{
    editor.setText (TRANS ("new bank name"), false);
    editor.addListener (this);
    createButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (editor);
    addAndMakeVisible (createButton);
    addAndMakeVisible (cancelButton);
}

// Buttons are placed right to left, and the editor fills what is left. Example with a height of
// 40: c 27, d 5, y 6, r 28, and the editor font is 25.2.
void CreateBankComponent::resized()
{
    const auto h = (double) getHeight();
    const auto c = roundToInt (0.685 * h);
    const auto d = roundToInt (0.13 * h);
    const auto y = (getHeight() - c) / 2;
    const auto r = std::max (getHeight() - 2 * y, 0);

    const auto cancelWidth = bestWidth (cancelButton, c, getWidth() - 2 * d);
    cancelButton.setBounds (getWidth() - d - cancelWidth, y, cancelWidth, r);
    const auto createWidth = bestWidth (createButton, c, cancelButton.getX() - 2 * d);
    createButton.setBounds (cancelButton.getX() - d - createWidth, y, createWidth, r);
    editor.setBounds (d, y, std::max (createButton.getX() - d - d, 0), r);
    setFontOf (editor, 0.9f * (float) r);
}

// Only the two bottom corners are rounded. The top is trimmed by 1 px, and a hairline-high line in
// a darker shade is drawn across it.
void CreateBankComponent::paint (juce::Graphics& g)
{
    const auto grey = juce::Colour (0xffd3d3d3);
    const auto area = getLocalBounds().toFloat().withTrimmedTop (1.0f);
    juce::Path p;
    p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 4.0f, 4.0f, false, false, true, true);
    g.setColour (grey.darker (0.1f));
    g.fillPath (p);

    auto* lf = dynamic_cast<HalvexLookAndFeel*> (&getLookAndFeel());
    g.setColour (grey.darker (0.3f));
    g.fillRect (0.0f, 0.0f, (float) getWidth(), lf != nullptr ? lf->getHairline() : 1.0f);
}

void CreateBankComponent::buttonClicked (juce::Button* button)
{
    if (owner == nullptr)
        return;

    if (button == &createButton)
        owner->createBank (editor.getText());
    else if (button == &cancelButton)
        owner->hideCreateBank (true);
}

// Return acts as "create bank" and Escape as "cancel", through the same path as the buttons.
void CreateBankComponent::textEditorReturnKeyPressed (juce::TextEditor&) { buttonClicked (&createButton); }

void CreateBankComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { buttonClicked (&cancelButton); }

//==============================================================================
SavePresetComponent::SavePresetComponent (PresetFileManager& m, int kind)
    : manager (m),
      newBankButton (TRANS ("new bank") + "..."),
      saveButton (TRANS ("save")),
      cancelButton (TRANS ("cancel")),
      replaceCancelButton (TRANS ("cancel")),
      replaceButton (TRANS ("replace")),
      okButton (TRANS ("OK")),
      createBankPanel (*this)
{
    // Captions and messages are translated, and captions get a trailing colon.
    const char* captionTexts[] = { "Name", "Author", "Bank", "Description" };
    for (int i = 0; i < 4; ++i)
        captions[i].setText (TRANS (captionTexts[i]) + ":", juce::dontSendNotification);

    const char* messageTexts[] = { "A preset with this name already exists!", "Do you want to replace it?", "No presets bank selected!",
                                   "Please select an existing one if any, or create a new one with the \"new bank\" button." };
    for (int i = 0; i < 4; ++i)
    {
        messages[i].setText (TRANS (messageTexts[i]), juce::dontSendNotification);
        messages[i].setJustificationType (juce::Justification::centred);
    }

    nameEditor.setText (TRANS ("new preset"), false);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    nameEditor.addListener (this);
    status.setJustificationType (juce::Justification::centred);
    status.setColour (juce::Label::textColourId, juce::Colour (0xffb00020));

    // Folders only, under the user presets folder.
    tree = std::make_unique<PresetsBanksTreeComponent> (manager.getUserFolder(), kind, juce::String(), "folders only");

    // Every child is added hidden; setMode below decides which ones show.
    for (auto* c : std::initializer_list<juce::Component*> { &captions[0], &captions[1], &captions[2], &captions[3], &nameEditor,
                                                             &authorEditor, &descriptionEditor, tree.get(), &newBankButton, &saveButton,
                                                             &cancelButton, &status, &messages[0], &messages[1], &replaceCancelButton,
                                                             &replaceButton, &messages[2], &messages[3], &okButton })
        addChildComponent (c);

    for (auto* b : { &newBankButton, &saveButton, &cancelButton, &replaceCancelButton, &replaceButton, &okButton })
        b->addListener (this);

    addChildComponent (createBankPanel);
    setMode (formMode);
    // Called directly so the opaque flag and label colours are set before the first paint.
    lookAndFeelChanged();
}

// Stops any slide of the create-bank panel, leaving it where it is, before the members are
// destroyed.
SavePresetComponent::~SavePresetComponent() { animator.cancelAllAnimations (false); }

// The form, the replace question and the no-bank notice never show together. Leaving the form also
// closes the create-bank strip without animation.
void SavePresetComponent::setMode (int newMode)
{
    mode = newMode;
    const auto form = mode == formMode;

    for (auto* c :
         std::initializer_list<juce::Component*> { &captions[0], &captions[1], &captions[2], &captions[3], &nameEditor, &authorEditor,
                                                   &descriptionEditor, tree.get(), &newBankButton, &saveButton, &cancelButton, &status })
        c->setVisible (form);

    for (auto* c : std::initializer_list<juce::Component*> { &messages[0], &messages[1], &replaceCancelButton, &replaceButton })
        c->setVisible (mode == replaceMode);

    for (auto* c : std::initializer_list<juce::Component*> { &messages[2], &messages[3], &okButton })
        c->setVisible (mode == noBankMode);

    if (! form)
        hideCreateBank (false);
}

// Returns an empty string when the trimmed name is acceptable, otherwise the reason to show. For
// example, "  " asks for a name, "a/b" is refused for the slash, and ".." is refused for its
// leading dot.
juce::String SavePresetComponent::checkName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return TRANS ("Please enter a name.");

    // A separator (or an absolute path) would leave the bank; a leading dot makes a hidden
    // entry that never lists, and "." and ".." are not names at all.
    if (trimmed.containsAnyOf ("/\\"))
        return TRANS ("Names cannot contain slashes.");

    if (trimmed.startsWithChar ('.'))
        return TRANS ("Names cannot start with a dot.");

    return {};
}

void SavePresetComponent::setStatus (const juce::String& text) { status.setText (text, juce::dontSendNotification); }

// New banks go under the selected folder when it is a directory; otherwise they go in the user
// presets folder.
juce::File SavePresetComponent::getNewBankParent() const
{
    const auto selected = tree->getSelectedFile();
    return selected != juce::File() && selected.isDirectory() ? selected : manager.getUserFolder();
}

// A bottom strip 12.7% of the height; for example, a height of 300 gives a 38 px strip at y 262.
juce::Rectangle<int> SavePresetComponent::getCreateBankBounds() const
{
    const auto height = std::min (getHeight(), roundToInt (0.127 * getHeight()));
    return { 0, getHeight() - height, getWidth(), height };
}

// The parent folder is fixed here, so changing the tree selection while the strip is open does not
// change where the bank is created. The strip starts just below the bottom edge and slides up over
// 200 ms.
void SavePresetComponent::showCreateBank()
{
    bankParent = getNewBankParent();

    if (bankParent == juce::File())
        return;

    const auto target = getCreateBankBounds();
    animator.cancelAnimation (&createBankPanel, false);
    createBankPanel.setBounds (target.withY (getHeight()));
    createBankPanel.setAlpha (1.0f);
    createBankPanel.setVisible (true);
    createBankPanel.toFront (false);
    animator.animateComponent (&createBankPanel, target, 1.0f, 200, false, 1.0, 1.0);

    auto& editor = createBankPanel.getEditor();
    // Focus is only requested while the component is on screen. Selecting all lets typing replace
    // the placeholder name.
    if (isShowing())
        editor.grabKeyboardFocus();
    editor.selectAll();
}

void SavePresetComponent::hideCreateBank (bool animate)
{
    animator.cancelAnimation (&createBankPanel, false);

    if (animate && createBankPanel.isVisible())
    {
        // A proxy slides out; the panel is hidden at once, and an alpha of 0 keeps the
        // animator from showing it again when the slide ends.
        animator.animateComponent (&createBankPanel, getCreateBankBounds().withY (getHeight()), 0.0f, 200, true, 1.0, 1.0);
        createBankPanel.setVisible (false);

        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();
    }
    else
    {
        createBankPanel.setVisible (false);
    }
}

// An empty name, or one that createLegalFileName reduces to nothing, closes the strip and returns
// false without a message.
bool SavePresetComponent::createBank (const juce::String& text)
{
    setStatus ({});
    const auto name = juce::File::createLegalFileName (text.trim());

    if (text.trim().isEmpty() || name.isEmpty())
    {
        hideCreateBank (true);
        return false;
    }

    if (const auto reason = checkName (name); reason.isNotEmpty())
    {
        // The panel stays open so the name can be corrected.
        setStatus (reason);
        return false;
    }

    const auto folder = bankParent.getChildFile (name);
    const auto created = folder.createDirectory().wasOk() && folder.isDirectory();

    // On success the manager is told, and the tree is reloaded and selects the new folder, so the
    // next save goes into it.
    if (created)
    {
        setStatus ({});
        manager.announceBankCreated (folder);
        tree->refresh();
        tree->selectDeeply (folder);
    }
    else
    {
        setStatus (TRANS ("The bank could not be created."));
    }

    // Both after success and after a failed mkdir the strip closes; only a checkName refusal keeps
    // it open.
    hideCreateBank (true);
    return created;
}

// A missing or non-directory selection switches to the no-bank notice. An existing file is kept in
// pendingFile and the replace question is shown, so nothing is overwritten without the user's
// answer.
void SavePresetComponent::save()
{
    const auto folder = tree->getSelectedFile();

    if (folder == juce::File() || ! folder.isDirectory())
    {
        setMode (noBankMode);
        return;
    }

    const auto name = nameEditor.getText().trim();

    if (const auto reason = checkName (name); reason.isNotEmpty())
    {
        setStatus (reason);
        return;
    }

    const auto file = folder.getChildFile (name + manager.getExtension());

    if (file.exists())
    {
        pendingFile = file;
        setMode (replaceMode);
        return;
    }

    write (file);
}

// Author and description are set on the manager before savePreset, so the written file carries
// them. A failed save keeps the form and shows a status message.
void SavePresetComponent::write (const juce::File& file)
{
    manager.setAuthor (authorEditor.getText());
    manager.setDescription (descriptionEditor.getText());

    if (! manager.savePreset (file))
    {
        setStatus (TRANS ("The preset could not be written."));
        return;
    }

    setStatus ({});
    listeners.call ([&] (SavePresetComponentListener& l) { l.presetSaved (*this, file); });
}

// Both "cancel" on the replace question and "OK" on the no-bank notice clear the pending file and
// return to the form.
void SavePresetComponent::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        save();
    }
    else if (button == &cancelButton)
    {
        setStatus ({});
        listeners.call ([&] (SavePresetComponentListener& l) { l.saveCancelled (*this); });
    }
    else if (button == &newBankButton)
    {
        showCreateBank();
    }
    else if (button == &replaceCancelButton || button == &okButton)
    {
        pendingFile = juce::File();
        setMode (formMode);
    }
    else if (button == &replaceButton)
    {
        // The answer acts on the file the question was asked about.
        const auto file = pendingFile;
        pendingFile = juce::File();
        setMode (formMode);

        if (file != juce::File())
            write (file);
    }
}

// Only the name field saves on Return; the description takes Return as a new line.
void SavePresetComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        save();
}

void SavePresetComponent::lookAndFeelChanged()
{
    const auto background = findColour (colourIds::savePresetBackground, true);
    // Marked opaque only when the background colour has full alpha, because paint fills the whole
    // area with that colour.
    setOpaque (background.getAlpha() == 0xff);
    const auto text = findColour (colourIds::savePresetText, true);

    for (auto& l : captions)
        l.setColour (juce::Label::textColourId, text);

    for (auto& l : messages)
        l.setColour (juce::Label::textColourId, text);
}

void SavePresetComponent::paint (juce::Graphics& g) { g.fillAll (findColour (colourIds::savePresetBackground, true)); }

// All sizes scale with the component. Example with W 560 and H 300: u 5, t 8, o 10, v 6, half 280,
// col 260, lh 15, eh 22. Captions sit at y 8 and 53, editors at y 24, the tree and description at
// y 69 with height 191, and the button row at y 268 with height 24.
void SavePresetComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto W = (double) w;
    const auto H = (double) h;

    // The form.
    const auto u = roundToInt (0.0167 * H);
    const auto t = roundToInt (0.0267 * H);
    const auto o = roundToInt (0.0178 * W);
    const auto v = roundToInt (0.011 * W);
    const auto half = roundToInt (0.5 * W);
    const auto col = half - 2 * o;
    const auto lh = 3 * u;
    const auto eh = roundToInt (0.073 * H);
    // A u below 1 would give a zero font height, so 0.1 is used instead.
    const auto fontHeight = u < 1 ? 0.1f : (float) lh;

    captions[0].setBounds (v, t, col, lh);
    captions[1].setBounds (half + v, t, col, lh);
    captions[2].setBounds (v, eh + 2 * t + lh, col, lh);
    captions[3].setBounds (half + v, eh + 2 * t + lh, col, lh);

    for (auto& caption : captions)
        caption.setFont (juce::Font (fontHeight));

    nameEditor.setBounds (o, t + lh + 1, col, eh);
    authorEditor.setBounds (half + o, t + lh + 1, col, eh);

    const auto y3 = eh + 2 * t + 2 * lh + 1;
    tree->setBounds (o, y3, col, h - y3 - 8 * u);
    tree->setItemHeight (roundToInt (4.5 * u));
    descriptionEditor.setBounds (half + o, y3, col, h - y3 - 8 * u);

    for (auto* editor : { &nameEditor, &authorEditor, &descriptionEditor })
        setFontOf (*editor, fontHeight);

    const auto treeBottom = tree->getBottom();
    const auto rowY = treeBottom + t;
    const auto rowHeight = std::max (h - treeBottom - 2 * t, 0);
    const auto best = roundToInt (0.087 * H);

    // Save goes at the right edge, cancel half a margin to its left, and new bank at the left
    // edge, each cut down to the room left by the previous buttons.
    const auto saveWidth = bestWidth (saveButton, best, w - 2 * o);
    saveButton.setBounds (w - o - saveWidth, rowY, saveWidth, rowHeight);
    const auto cancelRight = saveButton.getX() - o / 2;
    const auto cancelWidth = bestWidth (cancelButton, best, cancelRight - o);
    cancelButton.setBounds (cancelRight - cancelWidth, rowY, cancelWidth, rowHeight);
    const auto newBankWidth = bestWidth (newBankButton, best, cancelButton.getX() - o - o / 2);
    newBankButton.setBounds (o, rowY, newBankWidth, rowHeight);

    // Refusals and failures show in the room left on the button row.
    status.setBounds (newBankButton.getRight() + o / 2, rowY, std::max (cancelButton.getX() - o / 2 - newBankButton.getRight() - o / 2, 0),
                      rowHeight);
    status.setFont (juce::Font (std::max (0.1f, 0.6f * (float) rowHeight)));
    status.setMinimumHorizontalScale (0.5f);

    // The create-bank panel; a resize cancels its animation.
    animator.cancelAnimation (&createBankPanel, false);
    createBankPanel.setBounds (getCreateBankBounds());

    // The replace question.
    {
        // The two question lines are centred across the full width. The 26 px buttons sit on
        // either side of the horizontal centre, half way down.
        const auto c = roundToInt (0.08 * H);
        messages[0].setBounds (0, 2 * c, w, c);
        messages[1].setBounds (0, roundToInt (0.267 * H), w, c);
        messages[0].setFont (juce::Font (0.9f * (float) c));
        messages[1].setFont (juce::Font (0.9f * (float) c));
        const auto m = roundToInt (0.0178 * W);
        const auto y = roundToInt (0.5 * H);
        const auto cancelW = replaceCancelButton.getBestWidthForHeight (26);
        replaceCancelButton.setBounds (roundToInt (0.5 * W) - m - cancelW, y, cancelW, 26);
        replaceButton.setBounds (roundToInt (0.5 * W) + m, y, replaceButton.getBestWidthForHeight (26), 26);
    }

    // The no-bank notice.
    {
        // The notice's second line is inset 4d on both sides and is two lines high, and OK is 6d
        // wide, centred at 70% of the height.
        const auto d = roundToInt (0.022 * W);
        const auto e = roundToInt (0.053 * H);
        const auto c = roundToInt (0.08 * H);
        messages[2].setBounds (d, 2 * c, w - d, e);
        messages[2].setFont (juce::Font (0.9f * (float) e));
        messages[3].setBounds (4 * d, roundToInt (0.267 * H), w - 8 * d, 2 * e);
        messages[3].setFont (juce::Font (1.8f * (float) e));
        okButton.setBounds (roundToInt (0.5 * W) - 3 * d, roundToInt (0.7 * H), 6 * d, c);
    }
}

} // namespace halvex
