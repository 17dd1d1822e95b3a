/*
 * Holds the menu messages, popup verbs, save names and default hero remarks in three languages,
 * and copies one language into the global arrays that the rest of the game reads.
 * FillLanguageTexts chooses each entry's German, Polish or English string from the language code
 * and writes it with a bounded copy. It sets each remark's caption width by the same rule. Each
 * table row sits at the index of the array slot it fills, so MESSAGES[i] goes to messageTexts[i].
 * Until the first call, the arrays hold the zero fill of static storage, which reads as empty
 * strings.
 */
#include "game/Texts.h"

#include <cstdio>
#include <cstring>

// Generated from the text tables; Mazovia bytes as escapes.

char messageTexts[MESSAGE_TEXT_COUNT][MESSAGE_TEXT_SIZE];
char verbTexts[VERB_TEXT_COUNT][SHORT_TEXT_SIZE];
char autosaveName[SHORT_TEXT_SIZE];
char quickSavePrefix[SHORT_TEXT_SIZE];
char defaultRemarks[DEFAULT_REMARKS][MESSAGE_TEXT_SIZE];
int16_t defaultRemarkWidth[DEFAULT_REMARKS];

namespace {

// One entry's three translations, always in the order English, German, Polish, which is how every
// table row below is written.
struct Texts {
    const char* english;
    const char* german;
    const char* polish;
};

// The rows are positional: row i fills message slot i, and the empty rows hold their slots so that
// every later message keeps its index. Adding or removing a row shifts every message after it.
const Texts MESSAGES[MESSAGE_TEXT_COUNT] = {
    {"/2- Nolt Belvari -", "/2- Nolt Belvari -", "/2- Nolt Belvari -"},
    {"Load a game", "Spiel laden", "Za\x92" "aduj gr\x91"},
    {"Save the game", "Aktuelles Spiel speichern", "Zapisz aktualn\x86 gr\x91"},
    {"Game controls", "Spielsteuerung", "Opcje gry"},
    {"Audio controls", "Audio-Steuerung", "Opcje audio"},
    {"Quit playing", "Spiel beenden", "Zako\xA4" "cz gr\x91"},
    {"Resume game", "Spiel fortsetzen", "Wr\xA2\x8D do gry"},
    {"Which game would you like to reload=?", "Welches Spiel m\x94" "chten Sie laden=?", "Kt\xA2r\x86 gr\x91 chcesz za\x92" "adowa\x8D=?"},
    {"Select position to save to:", "W\x84hlen Sie eine Speicherposition f\x81r:", "Wybierz pozycj\x91 do zapisu:"},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"", "", ""},
    {"Cancel", "Abbruch", "Anuluj"},
    {"Game controls", "Spielsteuerung", "Opcje gry"},
    {"Walk speed", "Laufgeschwindigkeit", "Szybko\x9E\x8D chodu"},
    {"Talk interruption", "Sprachunterbrechung", "Przerywanie mowy"},
    {"Dialogue subtitles", "Dialogtext", "Pokaza\x8D teksty"},
    {"On", "An", "Tak"},
    {"Off", "Aus", "Nie"},
    {"Main menu", "Hauptmen\x81", "Menu g\x92\xA2wne"},
    {"Audio controls", "Audio-Steuerung", "Opcje Audio"},
    {"Music volume", "Musiklautst\x84rke", "G\x92o\x9Eno\x9E\x8D muzyki"},
    {"SFX volume", "SFX Lautst\x84rke", "G\x92o\x9Eno\x9E\x8D efekt\xA2w"},
    {"Talking volume", "Sprachausgabe Lautst\x84rke", "G\x92o\x9Eno\x9E\x8D mowy"},
    {"Are you sure you want to quit playing=?", "Sind Sie sicher, da\xE1 Sie nicht mehr spielen m\x94" "chten=?", "Czy na pewno chcesz zako\xA4" "czy\x8D gr\x91=?"},
    {" Yes ", " Ja ", " Tak "},
    {" No ", " Nein ", " Nie "},
    {"About game", "Spiel-Info", "O grze"},
    {"Ok", "Ok", "Ok"},
    {"Start a new game", "Neues Spiel beginnen", "Wzn\xA2w demo"},
    {"Show bullet", "Patrone zeigen", "Pokaza\x8D nab\xA2j"},
    {"Reverse stereo", "Stereo umkehren", "Zamieni\x8D kana\x92y stereo"},
    {"OPEN ERROR:|", "FEHLER BEIM \x99" "FFNEN DER DATEI:|", "B\x9C\x8F" "D OTWARCIA PLIKU:|"},
    {"WRITE ERROR=!", "SCHREIBFEHLER=!", "B\x9C\x8F" "D PODCZAS ZAPISU=!"},
    {"READ ERROR=!", "LESEFEHLER=!", "B\x9C\x8F" "D PODCZAS ODCZYTU=!"},
    {" REPEAT ", "WIEDERHOLEN", "POWT\xA3RZ"},
    {"  QUIT  ", " ABBRECHEN ", "ZAKO\xA5" "CZ"},
    {"Decrease music volume during dialogue", "Leisere Musik beim Dialog", "\x98" "cisza\x8D muzyk\x91 podczas dialog\xA2w"},
    {"Pseudo surround music", "Pseudo-Surround Musik", "Pseudo surround muzyki"},
};

// Verbs (walk and talk, take, hit, look, gun, menu caption), then the autosave
// name and the quick-save prefix.
const Texts SHORT[VERB_TEXT_COUNT + 2] = {
    {"Pointer", "Gehe zu, Sprechen", "Wska\xA6nik"},
    {"Take", "Nehmen", "Zabierz"},
    {"Hit", "Schlagen", "Uderz"},
    {"Examine", "Betrachten", "Sprawd\xA6"},
    {"Colt", "Waffe", "Colt"},
    {"/3SELECT", "/3AUSWAHL", "/3WYBIERZ"},
    {"AUTOSAVE", "AUTOSAVE", "AUTO - ZAPIS"},
    {"Quick Save", "Schnellspeichern", "Szybki Zapis"},
};

// A remark's three texts together with the caption width for each language, in the same language
// order as the texts.
struct Remark {
    Texts text;
    int16_t english, german, polish;
};
const Remark REMARKS[DEFAULT_REMARKS] = {
    {{"That won't amount to anythin'.", "So wird das wohl nichts.", "Nie mog\x91 tego tu zostawi\x8D."}, 280, 220, 245},
    {{"A guy could do somethin' good with that.", "Damit kann man sicherlich etwas gescheiteres anstellen.", "To jeszcze mo\xA7" "e si\x91 przyda\x8D."}, 275, 275, 265},
    {{"Bad idea.", "Keine gute Idee.", "Bardzo g\x92upi pomys\x92."}, 80, 150, 185},
};

// Only 'D' and 'P' select German and Polish. Any other code, including lower case or zero, gives
// the English text.
const char* Pick(const Texts& t, char code) { return code == 'D' ? t.german : code == 'P' ? t.polish : t.english; }

template <size_t N>
void Set(char (&dst)[N], const char* src) {
    // snprintf with the array size N cuts a longer text to N-1 characters and always ends it with
    // a zero. For example, an 80-byte message slot keeps at most 79 characters. The "%s" format
    // keeps a '%' inside a text from being read as a conversion.
    std::snprintf(dst, N, "%s", src);
}

}  // namespace

void FillLanguageTexts(char code) {
    for (int i = 0; i < MESSAGE_TEXT_COUNT; ++i) Set(messageTexts[i], Pick(MESSAGES[i], code));
    for (int i = 0; i < VERB_TEXT_COUNT; ++i) Set(verbTexts[i], Pick(SHORT[i], code));
    // SHORT has two rows past the verbs. The first of them is the autosave name and the second is
    // the quick-save prefix.
    Set(autosaveName, Pick(SHORT[VERB_TEXT_COUNT], code));
    Set(quickSavePrefix, Pick(SHORT[VERB_TEXT_COUNT + 1], code));
    for (int i = 0; i < DEFAULT_REMARKS; ++i) {
        Set(defaultRemarks[i], Pick(REMARKS[i].text, code));
        // The width comes from the same code test as Pick, so the text and its width are always
        // from the same language. For example, code 'P' gives the third remark a width of 185.
        defaultRemarkWidth[i] = code == 'D' ? REMARKS[i].german : code == 'P' ? REMARKS[i].polish : REMARKS[i].english;
    }
}
