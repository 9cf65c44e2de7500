#pragma once

// The framework's own colour identifiers. Each belongs to the framework component that reads
// it; they live here until those components exist, so look-and-feels and tests can name
// them. The numbers are part of the palette contract and never change.
namespace halvex::colourIds
{
enum : int
{
    // Accent of the flat windows: labels, window drawing, save and create-bank panels.
    windowAccent = 0x0cdaa210,
    // The accent used for frozen or active widgets by the flat drawing.
    frozenAccent = 0x0cdaa211,
    popupSectionHeader = 0x0c323dea,

    browserFactoryTab = 0x0c9acbe0,
    browserUserTab = 0x0cd3ead3,
    browserRecentTab = 0x0cd2efd3,

    confirmBackground = 0x0cef0210,
    confirmText = 0x0cef14a0,

    presetsTable = 0x0c9366fe,
    presetsTableSelectedRow = 0x0c9a43fe,
    presetsTableEvenRow = 0x0c326600,
    presetsTableOddRow = 0x0cd2e3d3,
    presetsCellTextOdd = 0x0c326320,
    presetsCellTextEven = 0x0cddeed3,
    presetsModel1 = 0x0c9bbafe,
    presetsModel2 = 0x0c326322,
    presetsModel3 = 0x0cddeed5,

    freezerPanel = 0x0c8efc40,
    presetInfoCaption = 0x0c9147e0,
    presetInfoText = 0x0c9a2be0,

    savePresetBackground = 0x0c9a2eb0,
    savePresetText = 0x0c010101,

    buttonsListBox = 0x0c988c21,
    windowBackground = 0x0cd70e33,
    updateNoticePanel = 0x00c89320,
    tooltipDisplay = 0x0c32aada,

    editorColour1 = 0x0c32aadd,
    editorColour2 = 0x0c32aade,
    editorColour3 = 0x0c32aadf,

    displayTextBackground = 0x0cbdef31,
    displayTextText = 0x0cbdef32,

    barBackground = 0x0c9a2f31,
    barSeparator = 0x0c9a3ef1,
    headerColour1 = 0x0cfe3380,
    headerIconOver = 0x0cd12612,
    barAccent = 0x0cd19812,
    headerArrowIcon = 0x0cd124e2,
    barColour2 = 0x0cd1241a,
    barIcon = 0x0cd123f2,
    barColour4 = 0x0ced29c2,

    filledPathBackground = 0x01320100,
    filledPathOver = 0x01320101,
    filledPathDown = 0x01320102,
    filledPathOn = 0x01320103,
    filledPathOutline = 0x01320104,
    filledPathOutlineOn = 0x01320105,

    widget1 = 0x0c098cf0,
    widget2 = 0x0c0921f0,
    widget3 = 0x0c9921f0,
    widget4 = 0x0ce38cf0,
    widget5 = 0x0c109cf0,
    widget6 = 0x0c23eef0,

    bubble1 = 0x0c6b0101,
    bubble2 = 0x0ce42eb0,

    draggable1 = 0x0c72ec21,
    draggable2 = 0x0c72ec23,
    draggable3 = 0x0c72ec22,
    draggableSlot1 = 0x0c73ac21,
    draggableSlot2 = 0x0c729f23,
    draggableSlot3 = 0x0c729f25,

    flatButtonBackground = 0x0ae02310,
    flatButtonText = 0x0ae0a910,

    // Flat sliders: the first is set by the flat table but read by nothing described.
    flatSlider1 = 0x0c098986,
    flatSliderTrack = 0x0c098126,
    flatSlider3 = 0x0c098127,
};
} // namespace halvex::colourIds
