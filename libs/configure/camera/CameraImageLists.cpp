/*
 * Holds the choice lists of the camera image page as constant tables and finds the one that fits a
 * given camera. Each item array pairs stored values with label keys, and kCamChoiceLists says for
 * which camera types and exposure variant an array serves a setting. FindCamChoiceList scans that
 * table and returns the first fitting row or null; CamChoiceText turns one item into display text.
 * The same stored value often means something else on another camera type, so it can be read only
 * with the row found for that type.
 */
#include "CameraImageLists.h"

#include "frame/MultiLanguage.h"

#include <QtGlobal>

namespace wdconf {
namespace {

// One bit per camera type, so a row can name several types at once. kCamT0 ends in a zero and is
// type 0; kCamTO ends in the letter O and is CamTypeBit(8).
constexpr unsigned kCamT0 = CamTypeBit(0), kCamT1 = CamTypeBit(1), kCamT2 = CamTypeBit(2),
                   kCamT3 = CamTypeBit(3), kCamT4 = CamTypeBit(4), kCamT5 = CamTypeBit(5),
                   kCamT6 = CamTypeBit(6), kCamT7 = CamTypeBit(7), kCamTO = CamTypeBit(8);
constexpr unsigned kCamAllTypes =
    kCamT0 | kCamT1 | kCamT2 | kCamT3 | kCamT4 | kCamT5 | kCamT6 | kCamT7 | kCamTO;

// Every choice list of the camera image page: the items in the order shown,
// each with the value it stores in the record.
const CamChoiceItem kCamExposure1[] = {
    {0, QT_TR_NOOP("Config.EXPOSURE_AUTO")},           {1, QT_TR_NOOP("Config.EXPOSURE_SHUTTER25")},
    {2, QT_TR_NOOP("Config.EXPOSURE_SHUTTER50")},      {3, QT_TR_NOOP("Config.EXPOSURE_SHUTTER120")},
    {4, QT_TR_NOOP("Config.EXPOSURE_SHUTTER250")},     {5, QT_TR_NOOP("Config.EXPOSURE_SHUTTER500")},
    {6, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1000")},    {7, QT_TR_NOOP("Config.EXPOSURE_SHUTTER2000")},
    {8, QT_TR_NOOP("EXPOSURE_SHUTTER4000")},           {9, QT_TR_NOOP("EXPOSURE_SHUTTER10000")},
    {10, QT_TR_NOOP("Config.EXPOSURE_SHUTTER100000")},
};
// For type 2. The numbering is its own: SHUTTER50 is 7 here, 2 in kCamExposure1 and 6 in
// kCamExposure3.
const CamChoiceItem kCamExposure2[] = {
    {0, QT_TR_NOOP("Config.EXPOSURE_AUTO")},          {1, QT_TR_NOOP("Config.EXPOSURE_SHUTTER075")},
    {2, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1P5")},    {3, QT_TR_NOOP("Config.EXPOSURE_SHUTTER3")},
    {4, QT_TR_NOOP("Config.EXPOSURE_SHUTTER6")},      {5, QT_TR_NOOP("Config.EXPOSURE_SHUTTER12")},
    {6, QT_TR_NOOP("Config.EXPOSURE_SHUTTER25")},     {7, QT_TR_NOOP("Config.EXPOSURE_SHUTTER50")},
    {8, QT_TR_NOOP("Config.EXPOSURE_SHUTTER100")},    {9, QT_TR_NOOP("Config.EXPOSURE_SHUTTER120")},
    {10, QT_TR_NOOP("Config.EXPOSURE_SHUTTER150")},   {11, QT_TR_NOOP("Config.EXPOSURE_SHUTTER250")},
    {12, QT_TR_NOOP("Config.EXPOSURE_SHUTTER500")},   {13, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1000")},
    {14, QT_TR_NOOP("Config.EXPOSURE_SHUTTER2000")},  {15, QT_TR_NOOP("Config.EXPOSURE_SHUTTER4000")},
    {16, QT_TR_NOOP("Config.EXPOSURE_SHUTTER10000")}, {17, QT_TR_NOOP("Config.EXPOSURE_SHUTTER30000")},
};
const CamChoiceItem kCamExposure3[] = {
    {0, QT_TR_NOOP("Config.EXPOSURE_AUTO")},          {1, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1")},
    {2, QT_TR_NOOP("Config.EXPOSURE_SHUTTER3")},      {3, QT_TR_NOOP("Config.EXPOSURE_SHUTTER6")},
    {4, QT_TR_NOOP("Config.EXPOSURE_SHUTTER12")},     {5, QT_TR_NOOP("Config.EXPOSURE_SHUTTER25")},
    {6, QT_TR_NOOP("Config.EXPOSURE_SHUTTER50")},     {7, QT_TR_NOOP("Config.EXPOSURE_SHUTTER100")},
    {8, QT_TR_NOOP("Config.EXPOSURE_SHUTTER150")},    {9, QT_TR_NOOP("Config.EXPOSURE_SHUTTER250")},
    {10, QT_TR_NOOP("Config.EXPOSURE_SHUTTER500")},   {11, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1000")},
    {12, QT_TR_NOOP("Config.EXPOSURE_SHUTTER2000")},  {13, QT_TR_NOOP("Config.EXPOSURE_SHUTTER4000")},
    {14, QT_TR_NOOP("Config.EXPOSURE_SHUTTER10000")},
};
// Shared by types 4 and 6. SHUTTER50 is 5 here, a fourth number for the same label.
const CamChoiceItem kCamExposure4[] = {
    {0, QT_TR_NOOP("Config.EXPOSURE_AUTO")},         {1, QT_TR_NOOP("Config.EXPOSURE_SHUTTER4")},
    {2, QT_TR_NOOP("Config.EXPOSURE_SHUTTER8")},     {3, QT_TR_NOOP("Config.EXPOSURE_SHUTTER15")},
    {4, QT_TR_NOOP("Config.EXPOSURE_SHUTTER30")},    {5, QT_TR_NOOP("Config.EXPOSURE_SHUTTER50")},
    {6, QT_TR_NOOP("Config.EXPOSURE_SHUTTER60")},    {7, QT_TR_NOOP("Config.EXPOSURE_SHUTTER100")},
    {8, QT_TR_NOOP("Config.EXPOSURE_SHUTTER120")},   {9, QT_TR_NOOP("Config.EXPOSURE_SHUTTER180")},
    {10, QT_TR_NOOP("Config.EXPOSURE_SHUTTER250")},  {11, QT_TR_NOOP("Config.EXPOSURE_SHUTTER500")},
    {12, QT_TR_NOOP("Config.EXPOSURE_SHUTTER1000")}, {13, QT_TR_NOOP("Config.EXPOSURE_SHUTTER2000")},
    {14, QT_TR_NOOP("Config.EXPOSURE_SHUTTER4000")}, {15, QT_TR_NOOP("Config.EXPOSURE_SHUTTER10000")},
};
// For type 5. Values 1 and 8 are the only ones, so the second item stores 8; the position in the
// list must not be stored in its place.
const CamChoiceItem kCamExposure5[] = {
    {1, QT_TR_NOOP("Config.EXPOSURE_AUTO")},
    {8, QT_TR_NOOP("Config.EXPOSURE_MANUAL")},
};
// For type 7. Its row carries CamMask::ExposureVariant; FindCamChoiceList hands the mask back with
// the row and does not apply it.
const CamChoiceItem kCamExposure6[] = {
    {0, QT_TR_NOOP("Config.EXPOSURE_AUTO")},
    {1, QT_TR_NOOP("Config.EXPOSURE_MANUAL")},
    {2, QT_TR_NOOP("Config.EXPOSURE_TRAFFIC")},
    {3, QT_TR_NOOP("Config.EXPOSURE_AUTO_SCENE_PRIORITY")},
    {4, QT_TR_NOOP("Config.EXPOSURE_AUTO_SHUTTER_PRIORITY")},
    {5, QT_TR_NOOP("Config.AV mode")},
    {6, QT_TR_NOOP("Config.PropotionalPatch")},
};
// For kCamT0 and kCamTO when the exposure variant is 29. Manual is 3 here and 2 in kCamExposure8,
// so the variant must be known before a stored 2 or 3 is read.
const CamChoiceItem kCamExposure7[] = {
    {1, QT_TR_NOOP("Config.EXPOSURE_AUTO_SCENE_PRIORITY")},
    {2, QT_TR_NOOP("Config.EXPOSURE_AUTO_SHUTTER_PRIORITY")},
    {3, QT_TR_NOOP("Config.EXPOSURE_MANUAL")},
};
// For the same two types as kCamExposure7, at any variant other than 29. A stored 3 has no item
// here.
const CamChoiceItem kCamExposure8[] = {
    {1, QT_TR_NOOP("Config.EXPOSURE_AUTO")},
    {2, QT_TR_NOOP("Config.EXPOSURE_MANUAL")},
};
// One list for all types. The value is the item's position, not the denominator: 1/25s stores 3.
const CamChoiceItem kCamShutter1[] = {
    {0, QT_TR_NOOP("1/2s")},      {1, QT_TR_NOOP("1/5s")},       {2, QT_TR_NOOP("1/10s")},
    {3, QT_TR_NOOP("1/25s")},     {4, QT_TR_NOOP("1/30s")},      {5, QT_TR_NOOP("1/100s")},
    {6, QT_TR_NOOP("1/120s")},    {7, QT_TR_NOOP("1/250s")},     {8, QT_TR_NOOP("1/500s")},
    {9, QT_TR_NOOP("1/1000s")},   {10, QT_TR_NOOP("1/5000s")},   {11, QT_TR_NOOP("1/10000s")},
    {12, QT_TR_NOOP("1/50000s")}, {13, QT_TR_NOOP("1/100000s")},
};
// For type 7. Values are positions from 0 to 21, so 1/25s stores 5, where kCamExposureTime2 stores
// 25 for it.
const CamChoiceItem kCamExposureTime1[] = {
    {0, QT_TR_NOOP("1s")},        {1, QT_TR_NOOP("1/2s")},     {2, QT_TR_NOOP("1/3s")},
    {3, QT_TR_NOOP("1/6s")},      {4, QT_TR_NOOP("1/12s")},    {5, QT_TR_NOOP("1/25s")},
    {6, QT_TR_NOOP("1/50s")},     {7, QT_TR_NOOP("1/75s")},    {8, QT_TR_NOOP("1/100s")},
    {9, QT_TR_NOOP("1/120s")},    {10, QT_TR_NOOP("1/150s")},  {11, QT_TR_NOOP("1/215s")},
    {12, QT_TR_NOOP("1/300s")},   {13, QT_TR_NOOP("1/425s")},  {14, QT_TR_NOOP("1/600s")},
    {15, QT_TR_NOOP("1/1000s")},  {16, QT_TR_NOOP("1/1250s")}, {17, QT_TR_NOOP("1/1750s")},
    {18, QT_TR_NOOP("1/2500s")},  {19, QT_TR_NOOP("1/3500s")}, {20, QT_TR_NOOP("1/6000s")},
    {21, QT_TR_NOOP("1/10000s")},
};
// The value is the denominator divided by the numerator, rounded down: 1/25s stores 25, 3/100s
// stores 33 and 2/120s stores 60. It is not a position, so a new entry must not simply continue a
// count.
const CamChoiceItem kCamExposureTime2[] = {
    {2, QT_TR_NOOP("1/2s")},         {5, QT_TR_NOOP("1/5s")},         {10, QT_TR_NOOP("1/10s")},
    {25, QT_TR_NOOP("1/25s")},       {30, QT_TR_NOOP("1/30s")},       {33, QT_TR_NOOP("3/100s")},
    {40, QT_TR_NOOP("3/120s")},      {50, QT_TR_NOOP("2/100s")},      {60, QT_TR_NOOP("2/120s")},
    {100, QT_TR_NOOP("1/100s")},     {120, QT_TR_NOOP("1/120s")},     {250, QT_TR_NOOP("1/250s")},
    {500, QT_TR_NOOP("1/500s")},     {1000, QT_TR_NOOP("1/1000s")},   {5000, QT_TR_NOOP("1/5000s")},
    {10000, QT_TR_NOOP("1/10000s")}, {50000, QT_TR_NOOP("1/50000s")}, {100000, QT_TR_NOOP("1/100000s")},
};
// Above 0 the gain is twice the value, so 8 is 16X and 16 is 32X; 0 stands for 1X.
const CamChoiceItem kCamManualGain1[] = {
    {0, QT_TR_NOOP("1X")},   {1, QT_TR_NOOP("2X")},   {2, QT_TR_NOOP("4X")},   {3, QT_TR_NOOP("6X")},
    {4, QT_TR_NOOP("8X")},   {5, QT_TR_NOOP("10X")},  {6, QT_TR_NOOP("12X")},  {7, QT_TR_NOOP("14X")},
    {8, QT_TR_NOOP("16X")},  {9, QT_TR_NOOP("18X")},  {10, QT_TR_NOOP("20X")}, {11, QT_TR_NOOP("22X")},
    {12, QT_TR_NOOP("24X")}, {13, QT_TR_NOOP("26X")}, {14, QT_TR_NOOP("28X")}, {15, QT_TR_NOOP("30X")},
    {16, QT_TR_NOOP("32X")},
};
const CamChoiceItem kCamBackLightComp1[] = {
    {0, QT_TR_NOOP("Config.strGuanbi")},
    {1, QT_TR_NOOP("Config.strDakai")},
};
// For type 5. The default comes first although it stores 3, so the order shown is not the order of
// values. BackLight1 stores 4 here and 1 in kCamBackLightComp3.
const CamChoiceItem kCamBackLightComp2[] = {
    {3, QT_TR_NOOP("Config.Default")},    {0, QT_TR_NOOP("Config.BackLight6")},
    {1, QT_TR_NOOP("Config.BackLight5")}, {2, QT_TR_NOOP("Config.BackLight4")},
    {4, QT_TR_NOOP("Config.BackLight1")}, {5, QT_TR_NOOP("Config.BackLight2")},
    {6, QT_TR_NOOP("Config.BackLight3")}, {7, QT_TR_NOOP("Config.BackLight8")},
    {8, QT_TR_NOOP("Config.BackLight9")},
};
const CamChoiceItem kCamBackLightComp3[] = {
    {0, QT_TR_NOOP("Config.Close")},
    {1, QT_TR_NOOP("Config.BackLight1")},
    {2, QT_TR_NOOP("Config.BackLight2")},
    {3, QT_TR_NOOP("Config.BackLight3")},
};
const CamChoiceItem kCamLightInhibition1[] = {
    {0, QT_TR_NOOP("Config.Close")},
    {1, QT_TR_NOOP("Config.LightInhibition1")},
    {2, QT_TR_NOOP("Config.LightInhibition2")},
    {3, QT_TR_NOOP("Config.LightInhibition3")},
    {4, QT_TR_NOOP("Config.LightInhibition4")},
};
// For type 1. The four white balance lists number the same labels differently: Auto is 0 here and
// in kCamWhiteBalance2, 6 in kCamWhiteBalance3 and 1 in kCamWhiteBalance4.
const CamChoiceItem kCamWhiteBalance1[] = {
    {0, QT_TR_NOOP("Config.Auto")},
    {1, QT_TR_NOOP("Config.WhiteTrigger")},
    {2, QT_TR_NOOP("Config.Incandescent")},
    {3, QT_TR_NOOP("Config.Daylight")},
    {4, QT_TR_NOOP("Config.OUTDOOR_DAYTIME")},
    {5, QT_TR_NOOP("Config.OUTDOOR_SUNSET")},
    {6, QT_TR_NOOP("Config.OUTDOOR_CLOUDY")},
    {7, QT_TR_NOOP("Config.INDOOR_OFFICE")},
};
const CamChoiceItem kCamWhiteBalance2[] = {
    {0, QT_TR_NOOP("Config.Auto")},
    {1, QT_TR_NOOP("Config.MercuryLamp")},
    {2, QT_TR_NOOP("Config.SodiumLamp")},
};
// For type 5. Auto leads the list but stores 6. The other six are labels of kCamWhiteBalance1 with
// values two lower: Daylight is 1 here and 3 there.
const CamChoiceItem kCamWhiteBalance3[] = {
    {6, QT_TR_NOOP("Config.Auto")},           {0, QT_TR_NOOP("Config.Incandescent")},
    {1, QT_TR_NOOP("Config.Daylight")},       {2, QT_TR_NOOP("Config.OUTDOOR_DAYTIME")},
    {3, QT_TR_NOOP("Config.OUTDOOR_SUNSET")}, {4, QT_TR_NOOP("Config.OUTDOOR_CLOUDY")},
    {5, QT_TR_NOOP("Config.INDOOR_OFFICE")},
};
const CamChoiceItem kCamWhiteBalance4[] = {
    {0, QT_TR_NOOP("Config.WHITE_BALANCE_OFF")},
    {1, QT_TR_NOOP("Config.Auto")},
    {2, QT_TR_NOOP("Config.daytime")},
    {3, QT_TR_NOOP("Config.evening")},
    {4, QT_TR_NOOP("Config.cloudy")},
    {5, QT_TR_NOOP("Config.office")},
    {6, QT_TR_NOOP("Config.fluorescent")},
    {7, QT_TR_NOOP("Config.Incandescent")},
    {8, QT_TR_NOOP("Config.Indoor")},
    {9, QT_TR_NOOP("Config.Outdoor")},
    {10, QT_TR_NOOP("Config.MercuryLamp")},
    {11, QT_TR_NOOP("Config.SodiumLamp")},
};
const CamChoiceItem kCamScene1[] = {
    {0, QT_TR_NOOP("Config.Auto")},
    {1, QT_TR_NOOP("Config.Open")},
    {2, QT_TR_NOOP("Config.Close")},
};
// Even values are the 50 keys and odd ones the 60 keys: 2 is 50_indoor, 3 is 60_indoor.
const CamChoiceItem kCamScene2[] = {
    {0, QT_TR_NOOP("Config.50_auto")},    {1, QT_TR_NOOP("Config.60_auto")},
    {2, QT_TR_NOOP("Config.50_indoor")},  {3, QT_TR_NOOP("Config.60_indoor")},
    {4, QT_TR_NOOP("Config.50_theatre")}, {5, QT_TR_NOOP("Config.60_theatre")},
};
// The stored value is the number in the key itself, 50 or 60, not a position.
const CamChoiceItem kCamTempColor1[] = {
    {50, QT_TR_NOOP("Config.MEScene_50Hz")},
    {60, QT_TR_NOOP("Config.MEScene_60Hz")},
};
// Marked literal, so CamChoiceText shows the digits as they are and looks up no translation. The
// value is the position: 30 on screen stores 3.
const CamChoiceItem kCamTempColor2[] = {
    {0, "5", true}, {1, "10", true}, {2, "15", true}, {3, "30", true}, {4, "45", true},
};
const CamChoiceItem kCamTempColor3[] = {
    {0, QT_TR_NOOP("Config.ColdColor")},
    {1, QT_TR_NOOP("Config.NeuturalColor")},
    {2, QT_TR_NOOP("Config.WarmColor")},
};
// The YuvRange setting is reused by type: its rows label it Config.ImageFrozen for this list and
// the next, Config.EXPOSURE_MANUAL_TIME for kCamYuvRange3, and pass no label for kCamYuvRange4.
const CamChoiceItem kCamYuvRange1[] = {
    {0, QT_TR_NOOP("Config.ImgFrzPrePosOff")},
    {1, QT_TR_NOOP("Config.ImgFrzPrePosOn")},
    {2, QT_TR_NOOP("Config.ImgFrzManualOff")},
    {3, QT_TR_NOOP("Config.ImgFrzManualOn")},
};
const CamChoiceItem kCamYuvRange2[] = {
    {0, QT_TR_NOOP("Config.ImgFrzPrePosOff")},
    {1, QT_TR_NOOP("Config.ImgFrzPrePosOn")},
};
// For type 3. Each value equals the number in its label, and the steps widen after 10, so the
// eleventh item stores 20.
const CamChoiceItem kCamYuvRange3[] = {
    {1, QT_TR_NOOP("1")},   {2, QT_TR_NOOP("2")},   {3, QT_TR_NOOP("3")},   {4, QT_TR_NOOP("4")},
    {5, QT_TR_NOOP("5")},   {6, QT_TR_NOOP("6")},   {7, QT_TR_NOOP("7")},   {8, QT_TR_NOOP("8")},
    {9, QT_TR_NOOP("9")},   {10, QT_TR_NOOP("10")}, {20, QT_TR_NOOP("20")}, {30, QT_TR_NOOP("30")},
    {40, QT_TR_NOOP("40")},
};
const CamChoiceItem kCamYuvRange4[] = {
    {0, QT_TR_NOOP("0~255")},
    {1, QT_TR_NOOP("16~235")},
};
// For type 5. Value 1 is a manual locked state here but Open in kCamIrCut2, which serves the other
// types.
const CamChoiceItem kCamIrCut1[] = {
    {0, QT_TR_NOOP("Config.IRCut_Auto")},
    {1, QT_TR_NOOP("Config.IRCut_Manual_Locked")},
    {2, QT_TR_NOOP("Config.IRCut_Manual_Unlocked")},
};
const CamChoiceItem kCamIrCut2[] = {
    {0, QT_TR_NOOP("Config.Auto")},
    {1, QT_TR_NOOP("Config.Open")},
    {2, QT_TR_NOOP("Config.Close")},
};
// For type 1, under the label Config.AutoGain. Off is the last value, 3; in kCamPaaMode2 off is 0
// and in kCamPaaMode4 it is 2.
const CamChoiceItem kCamPaaMode1[] = {
    {0, QT_TR_NOOP("Config.AutoGainHigh")},
    {1, QT_TR_NOOP("Config.AutoGainMiddle")},
    {2, QT_TR_NOOP("Config.AutoGainLow")},
    {3, QT_TR_NOOP("Config.AutoGainOff")},
};
const CamChoiceItem kCamPaaMode2[] = {
    {0, QT_TR_NOOP("Config.AntiNoiseOff")},
    {1, QT_TR_NOOP("Config.AntiNoise1")},
    {2, QT_TR_NOOP("Config.AntiNoise2")},
    {3, QT_TR_NOOP("Config.AntiNoise3")},
};
// For type 5. The value is the factor, so 2 is 2X, unlike kCamManualGain1 where 2 is 4X. There is
// no 0.
const CamChoiceItem kCamPaaMode3[] = {
    {1, QT_TR_NOOP("1X")}, {2, QT_TR_NOOP("2X")}, {3, QT_TR_NOOP("3X")}, {4, QT_TR_NOOP("4X")},
    {5, QT_TR_NOOP("5X")}, {6, QT_TR_NOOP("6X")}, {7, QT_TR_NOOP("7X")}, {8, QT_TR_NOOP("8X")},
};
const CamChoiceItem kCamPaaMode4[] = {
    {0, QT_TR_NOOP("Config.LowPAA")},
    {1, QT_TR_NOOP("Config.HighPAA")},
    {2, QT_TR_NOOP("Config.AntiNoiseOff")},
};
const CamChoiceItem kCamColourMode1[] = {
    {0, QT_TR_NOOP("Config.ForceColor")},
    {1, QT_TR_NOOP("Config.ColorAuto")},
    {2, QT_TR_NOOP("Config.ForceBlack")},
};
// For type 0, where 1 to 3 are levels; the other types get the two items of kCamWdr2.
const CamChoiceItem kCamWdr1[] = {
    {0, QT_TR_NOOP("Config.WDRDefault")},  {1, QT_TR_NOOP("Config.WDRLEVEL1")},
    {2, QT_TR_NOOP("Config.WDRLEVEL2")},   {3, QT_TR_NOOP("Config.WDRLEVEL3")},
    {4, QT_TR_NOOP("Config.USER_Define")},
};
const CamChoiceItem kCamWdr2[] = {
    {0, QT_TR_NOOP("Config.strGuanbi")},
    {1, QT_TR_NOOP("Config.strDakai")},
};
// Enable is 0 and disable is 1, so the value must not be read as an on flag.
const CamChoiceItem kCamSdLoopBack1[] = {
    {0, QT_TR_NOOP("Config.SDLoopbackEnable")},
    {1, QT_TR_NOOP("Config.SDLoopbackDisable")},
};
const CamChoiceItem kCamFocusMode1[] = {
    {0, QT_TR_NOOP("Config.AutoFocus")},
    {1, QT_TR_NOOP("Config.ManualFocus")},
};
// For type 5. Values 6 and 7 have no item: Bayonet stores 8 as the seventh entry.
const CamChoiceItem kCamGamma1[] = {
    {0, QT_TR_NOOP("Config.AEScene_Auto_50Hz")},   {1, QT_TR_NOOP("Config.AEScene_Auto_60Hz")},
    {2, QT_TR_NOOP("Config.AEScene_Indoor_50Hz")}, {3, QT_TR_NOOP("Config.AEScene_Indoor_60Hz")},
    {4, QT_TR_NOOP("Config.AEScene_Fast_50Hz")},   {5, QT_TR_NOOP("Config.AEScene_Fast_60Hz")},
    {8, QT_TR_NOOP("Config.AEScene_Bayonet")},
};
const CamChoiceItem kCamGamma2[] = {
    {0, QT_TR_NOOP("Config.GmAdjustLuma")},
    {1, QT_TR_NOOP("Config.GmAdjustChroma")},
    {2, QT_TR_NOOP("Config.GmAdjustSpecLu")},
    {3, QT_TR_NOOP("Config.GmAdjustSpcChr")},
};
// For type 5. Counting starts at 1, so a record holding 0 matches no item; kCamFrameAccumulate2
// does have a 0.
const CamChoiceItem kCamFrameAccumulate1[] = {
    {1, QT_TR_NOOP("Config.AEFrame_Fix_25fps")},
    {2, QT_TR_NOOP("Config.AEFrame_Min_15fps")},
    {3, QT_TR_NOOP("Config.AEFrame_Min_8fps")},
    {4, QT_TR_NOOP("Config.AEFrame_Min_5fps")},
};
const CamChoiceItem kCamFrameAccumulate2[] = {
    {0, QT_TR_NOOP("Config.strGuanbi")},
    {1, QT_TR_NOOP("Config.strDakai")},
};
// The number in a key is not the stored value: MinFocus10 stores 2 and MinFocus300 stores 6.
const CamChoiceItem kCamMinFocusDist1[] = {
    {0, QT_TR_NOOP("Config.MinFocusDefault")}, {1, QT_TR_NOOP("Config.MinFocus1")},
    {2, QT_TR_NOOP("Config.MinFocus10")},      {3, QT_TR_NOOP("Config.MinFocus30")},
    {4, QT_TR_NOOP("Config.MinFocus100")},     {5, QT_TR_NOOP("Config.MinFocus150")},
    {6, QT_TR_NOOP("Config.MinFocus300")},
};
const CamChoiceItem kCamFocusType1[] = {
    {0, QT_TR_NOOP("Config.MinFocusOff")},
    {1, QT_TR_NOOP("Config.MinFocusA")},
    {2, QT_TR_NOOP("Config.MinFocusAB")},
    {3, QT_TR_NOOP("Config.MinFocusC")},
};

// Counts the items with sizeof, so items must be the name of an array; a pointer would compile and
// give a wrong count. For kCamExposure1 it gives 11.
#define WD_CAM_LIST(list, types, variant, mask, label, items)                                                \
    {                                                                                                        \
        CamList::list, types, variant, CamMask::mask, label, items, int(sizeof items / sizeof items[0])      \
    }

// Within a setting the rows' type sets do not overlap, except the two Exposure rows for kCamT0 and
// kCamTO, which variants 29 and -29 keep apart. So at most one row fits and row order does not
// matter; a new row overlapping an earlier one could be hidden by it. Some settings leave types
// out: FocusMode has no row for type 0, Gamma and FrameAccumulate none for kCamT0, kCamT1 and
// kCamTO, and MinFocusDist and FocusType serve only types 2, 3, 6 and 7.
const CamChoiceList kCamChoiceLists[] = {
    WD_CAM_LIST(Exposure, kCamT1, 0, None, nullptr, kCamExposure1),
    WD_CAM_LIST(Exposure, kCamT2, 0, None, nullptr, kCamExposure2),
    WD_CAM_LIST(Exposure, kCamT3, 0, None, nullptr, kCamExposure3),
    WD_CAM_LIST(Exposure, kCamT4 | kCamT6, 0, None, nullptr, kCamExposure4),
    WD_CAM_LIST(Exposure, kCamT5, 0, None, nullptr, kCamExposure5),
    WD_CAM_LIST(Exposure, kCamT7, 0, ExposureVariant, nullptr, kCamExposure6),
    WD_CAM_LIST(Exposure, kCamT0 | kCamTO, 29, None, nullptr, kCamExposure7),
    WD_CAM_LIST(Exposure, kCamT0 | kCamTO, -29, None, nullptr, kCamExposure8),
    WD_CAM_LIST(Shutter, kCamAllTypes, 0, None, nullptr, kCamShutter1),
    WD_CAM_LIST(ExposureTime, kCamT7, 0, None, nullptr, kCamExposureTime1),
    WD_CAM_LIST(ExposureTime, kCamAllTypes & ~kCamT7, 0, None, nullptr, kCamExposureTime2),
    WD_CAM_LIST(ManualGain, kCamAllTypes, 0, None, nullptr, kCamManualGain1),
    WD_CAM_LIST(BackLightComp, kCamT1 | kCamT2 | kCamT3 | kCamT4 | kCamT6 | kCamT7, 0, None, nullptr,
                kCamBackLightComp1),
    WD_CAM_LIST(BackLightComp, kCamT5, 0, None, nullptr, kCamBackLightComp2),
    WD_CAM_LIST(BackLightComp, kCamT0 | kCamTO, 0, None, nullptr, kCamBackLightComp3),
    WD_CAM_LIST(LightInhibition, kCamAllTypes, 0, None, nullptr, kCamLightInhibition1),
    WD_CAM_LIST(WhiteBalance, kCamT1, 0, None, nullptr, kCamWhiteBalance1),
    WD_CAM_LIST(WhiteBalance, kCamT2 | kCamT3 | kCamT4 | kCamT6, 0, None, nullptr, kCamWhiteBalance2),
    WD_CAM_LIST(WhiteBalance, kCamT5, 0, None, nullptr, kCamWhiteBalance3),
    WD_CAM_LIST(WhiteBalance, kCamT0 | kCamT7 | kCamTO, 0, WhiteBalance, nullptr, kCamWhiteBalance4),
    WD_CAM_LIST(Scene, kCamT7, 0, None, QT_TR_NOOP("Config.NightVisionDevMode"), kCamScene1),
    WD_CAM_LIST(Scene, kCamAllTypes & ~kCamT7, 0, None, nullptr, kCamScene2),
    WD_CAM_LIST(TempColor, kCamT5, 0, None, QT_TR_NOOP("Config.MeScene"), kCamTempColor1),
    WD_CAM_LIST(TempColor, kCamT7, 0, None, QT_TR_NOOP("Config.NightVisionDevSwitchDly"), kCamTempColor2),
    WD_CAM_LIST(TempColor, kCamAllTypes & ~(kCamT5 | kCamT7), 0, None, nullptr, kCamTempColor3),
    WD_CAM_LIST(YuvRange, kCamT0 | kCamT1 | kCamT2 | kCamT4, 0, None, QT_TR_NOOP("Config.ImageFrozen"),
                kCamYuvRange1),
    WD_CAM_LIST(YuvRange, kCamT5, 0, None, QT_TR_NOOP("Config.ImageFrozen"), kCamYuvRange2),
    WD_CAM_LIST(YuvRange, kCamT3, 0, None, QT_TR_NOOP("Config.EXPOSURE_MANUAL_TIME"), kCamYuvRange3),
    WD_CAM_LIST(YuvRange, kCamT6 | kCamT7 | kCamTO, 0, None, nullptr, kCamYuvRange4),
    WD_CAM_LIST(IrCut, kCamT5, 0, None, nullptr, kCamIrCut1),
    WD_CAM_LIST(IrCut, kCamAllTypes & ~kCamT5, 0, None, nullptr, kCamIrCut2),
    WD_CAM_LIST(PaaMode, kCamT1, 0, None, QT_TR_NOOP("Config.AutoGain"), kCamPaaMode1),
    WD_CAM_LIST(PaaMode, kCamT2 | kCamT3 | kCamT4 | kCamT6 | kCamT7, 0, None, nullptr, kCamPaaMode2),
    WD_CAM_LIST(PaaMode, kCamT5, 0, None, QT_TR_NOOP("Config.AutoGain"), kCamPaaMode3),
    WD_CAM_LIST(PaaMode, kCamT0 | kCamTO, 0, None, nullptr, kCamPaaMode4),
    WD_CAM_LIST(ColourMode, kCamAllTypes, 0, None, nullptr, kCamColourMode1),
    WD_CAM_LIST(Wdr, kCamT0, 0, None, nullptr, kCamWdr1),
    WD_CAM_LIST(Wdr, kCamAllTypes & ~kCamT0, 0, None, QT_TR_NOOP("Config.UltraDynamic"), kCamWdr2),
    WD_CAM_LIST(SdLoopBack, kCamAllTypes, 0, None, nullptr, kCamSdLoopBack1),
    WD_CAM_LIST(FocusMode, kCamAllTypes & ~kCamT0, 0, None, nullptr, kCamFocusMode1),
    WD_CAM_LIST(Gamma, kCamT5, 0, None, nullptr, kCamGamma1),
    WD_CAM_LIST(Gamma, kCamT2 | kCamT3 | kCamT4 | kCamT6 | kCamT7, 0, None, nullptr, kCamGamma2),
    WD_CAM_LIST(FrameAccumulate, kCamT5, 0, None, QT_TR_NOOP("Config.AEScene_Frame_Reduce"),
                kCamFrameAccumulate1),
    WD_CAM_LIST(FrameAccumulate, kCamT2 | kCamT3 | kCamT4 | kCamT6 | kCamT7, 0, None, nullptr,
                kCamFrameAccumulate2),
    WD_CAM_LIST(MinFocusDist, kCamT2 | kCamT3 | kCamT6 | kCamT7, 0, None, nullptr, kCamMinFocusDist1),
    WD_CAM_LIST(FocusType, kCamT2 | kCamT3 | kCamT6 | kCamT7, 0, None, nullptr, kCamFocusType1),
};

#undef WD_CAM_LIST

} // namespace

// Returns a pointer into the static table, so it stays valid and the caller must not free it.
// cameraType is a type number, not a bit; it is turned into one here. Variant 0 in a row means
// that any exposureVariant will do.
const CamChoiceList *FindCamChoiceList(CamList list, uint32_t cameraType, int32_t exposureVariant)
{
    for (const CamChoiceList &row : kCamChoiceLists) {
        if (row.list != list || !(row.types & CamTypeBit(cameraType)))
            continue;
        // A positive variant demands that value and a negative one excludes it. With type 0 and
        // exposureVariant 5, the 29 row is skipped because 5 is not 29, and the -29 row is taken;
        // with 29 it is the other way round.
        if ((row.variant > 0 && exposureVariant != row.variant) ||
            (row.variant < 0 && exposureVariant == -row.variant))
            continue;
        return &row;
    }
    // The setting has no list for this type, as with FocusMode on type 0, so callers must test for
    // null.
    return nullptr;
}

QString CamChoiceText(const CamChoiceItem &item)
{
    const QString key = QString::fromUtf8(item.key);
    // Literal items, such as the digits of kCamTempColor2, bypass the language table; looking them
    // up would treat a number as a key.
    return item.literal ? key : CMultiLanguage::ConvertString(key);
}

} // namespace wdconf
