// SPDX-License-Identifier: GPL-2.0-or-later
#include "story/Scenes.h"

#include <array>

#include "platform/Cp437.h"

namespace kavrek {

namespace {

using E = Scene::Ending;
using S = SceneId;

// Every line fits a row of the 80-column screen (at most 79 characters), and
// no screen with its prompt takes more than 20 rows. One line of the source
// is one row of the screen.
// clang-format off
const std::array<Scene, 27> kScenes = {{
    // --- the way through ----------------------------------------------------
    {.id = S::Opening,
     .body = {"Verdammt! Hinter mir heulen Sirenen, eine ganze Armee von Streifenwagen ist"_cp,
              "mir auf den Fersen. Die glauben tatsächlich, ich hätte das 25 Meter hohe"_cp,
              "Gebäude in die Luft gesprengt - und das nur, weil ich zufällig eine"_cp,
              "Sprengladung bei mir habe."_cp,
              ""_cp,
              "Was nun?"_cp,
              "(1) Ich bleibe stehen und ergebe mich!"_cp,
              "(2) Ich renne zur nächstbesten Tankstelle"_cp,
              "(3) Ich laufe in die Nebenstrasse"_cp},
     .ending = E::Question,
     .prompt = "? "_cp,
     .answers = {{"1"_cp, S::Surrender}, {"2"_cp, S::RunToStation}, {"3"_cp, S::SideStreet}},
     .setsUp = true},

    {.id = S::SideStreet,
     .body = {"Du rennst in die Nebenstraße, die Streifenwagen rasen mit heulenden Sirenen"_cp,
              "hinter dir her. Weit und breit ist nur ein einziges Auto zu sehen: Eine ältere"_cp,
              "Dame biegt gerade mit ihrem kleinen gelben Wagen, einer Ente, um die Ecke."_cp,
              ""_cp,
              "(1) Ich versuche die Tür der Ente zu öffnen und die Omi auf den Beifahrersitz"_cp,
              "    zu schubsen."_cp,
              "(2) Ich klammere mich an die Rückstange des Autos fest."_cp,
              "(3) Ich ergebe mich."_cp,
              ""_cp},
     .ending = E::Question,
     .prompt = "Jetzt ist schnelles Handeln angesagt! > "_cp,
     .answers = {{"1"_cp, S::Roadblock}, {"2"_cp, S::ClingToRearBar}, {"3"_cp, S::Surrender}}},

    {.id = S::Roadblock,
     .body = {"Du reißt die Tür auf und schubst die Omi auf den Beifahrersitz. »Sie Rüpel!«,"_cp,
              "keift sie. »Sie ungehobelter Flegel!« Du gibst Gas, aber die Ente ist kein"_cp,
              "Rennwagen: Mit mageren 50 km/h tuckert ihr durch die Stadt zur Autobahn. Schon"_cp,
              "tauchen links und rechts Streifenwagen neben euch auf, Blaulicht zuckt, und aus"_cp,
              "den Lautsprechern schallt es: »Halten Sie sofort an!« Jetzt begreift die Omi,"_cp,
              "wen sie da im Auto hat, und fuchtelt dir mit ihrem Spazierstock vor der Nase"_cp,
              "herum, damit du nicht weiterfahren kannst."_cp,
              ""_cp,
              "Plötzlich steht vor euch auf der Autobahn eine Straßensperre aus Polizeiwagen!"_cp,
              ""_cp,
              "(1) Augen zu und durch (mit 70 Km/h)?"_cp,
              "(2) Bremsen"_cp,
              "(3) Die Omi fragen, ob das Auto Flugantrieb hat"_cp,
              "(4) Mit Vollgas wenden und auf die andere Autobahnseite fahren"_cp},
     .ending = E::Question,
     .prompt = "> "_cp,
     .answers = {{"1"_cp, S::RamRoadblock},
                 {"2"_cp, S::Braking},
                 {"3"_cp, S::AskAboutFlight},
                 {"4"_cp, S::OtherCarriageway}}},

    {.id = S::Braking,
     .body = {"Du bremst und was nun?"_cp,
              ""_cp,
              "(1) Aussteigen & Ergeben"_cp,
              "(2) Aussteigen & einen der dort stehenden Dienstwagen schnappen"_cp,
              "(3) Weiterfahren"_cp},
     .ending = E::Question,
     .prompt = "> "_cp,
     .answers = {{"1"_cp, S::Surrender}, {"2"_cp, S::CarPuzzle}, {"3"_cp, S::CrawlOn}}},

    {.id = S::OtherCarriageway,
     .body = {"Mit Vollgas wendest du mitten auf der Autobahn. Die Ente kippt beinahe um und"_cp,
              "verfehlt die Straßensperre nur um Haaresbreite, aber ihr kommt hinüber."_cp,
              "Die Sperre liegt hinter euch - abgehängt habt ihr die Polizei aber noch nicht."_cp,
              ""_cp,
              "(1) Geradeaus weiterfahren."_cp,
              "(2) Rechte Ausfahrt."_cp,
              ""_cp},
     .ending = E::Question,
     .prompt = "> "_cp,
     .answers = {{"1"_cp, S::StraightOnShot}, {"2"_cp, S::OldLadyDeadEnd}}},

    {.id = S::CarPuzzle, .body = {}, .ending = E::Puzzle},

    {.id = S::PuzzleSolved,
     .body = {"Richtig geratten und logisch gedacht, prima gemacht!!!"_cp,
              ""_cp,
              "Du springst in den modernen Dienstwagen und trittst das Gaspedal durch."_cp,
              ""_cp,
              "Abgehängt hast du die Polizei damit aber noch lange nicht."_cp},
     .ending = E::Continue,
     .waits = 1,
     .next = S::StolenCar},

    {.id = S::StolenCar,
     .body = {"Hinter dir flackert es blau und rot: Die Polizei klebt dir an der Stoßstange."_cp,
              "Und die Omi? Du fragst dich, ob sie überhaupt noch am Leben ist."_cp,
              ""_cp},
     .ending = E::Question,
     .prompt = "Willst du geradeaus weiterfahren (1)  oder in die rechte Ausfahrt (2)? "_cp,
     .answers = {{"1"_cp, S::TyreShot}, {"2"_cp, S::ExitDeadEnd}}},

    {.id = S::TyreShot,
     .body = {"Du fährst geradeaus weiter und treibst den Dienstwagen auf 190 km/h hoch."_cp,
              "Vier Autos überholst du, eines nach dem anderen."_cp,
              ""_cp,
              "Bei 220 km/h peitschen plötzlich Schüsse hinter dir."_cp,
              ""_cp,
              "Eins, zwei, drei, vier - beim fünften Schuss platzt mit einem lauten Knall"_cp,
              "der linke Hinterreifen. Der Wagen bricht aus, schlingert quer über die"_cp,
              "Fahrbahn und kracht in ein anderes Auto."_cp,
              ""_cp,
              "Schwer verletzt bist du nicht, doch die Polizei rückt von allen Seiten an."_cp},
     .ending = E::Continue,
     .waits = 2,
     .next = S::RearMirror},

    {.id = S::RearMirror,
     .body = {"Im Rückspiegel nähert sich ein kleines gelbes Auto. Wer kann das nur sein?"_cp},
     .ending = E::Continue,
     .waits = 2,
     .next = S::WhoIsIt},

    {.id = S::WhoIsIt, .body = {"Na, wer ist es?"_cp}, .ending = E::Continue, .waits = 2, .next = S::OldLadyRescue},

    {.id = S::OldLadyRescue,
     .body = {"Richtig geraten: Es ist die Omi! Mit quietschenden Bremsen hält sie neben dir,"_cp,
              "stößt die Beifahrertür auf und ruft: »Nun steigen Sie schon ein!« Das lässt"_cp,
              "du dir nicht zweimal sagen."_cp,
              ""_cp,
              "Diesmal sitzt sie selbst am Steuer. »Und wehe, Sie greifen mir ins Lenkrad«,"_cp,
              "warnt sie dich, »dann setze ich Sie eigenhändig vor die Tür!« Du nickst brav"_cp,
              "und hältst dich am Sitz fest."_cp,
              ""_cp,
              "Die Omi tritt aufs Gas und bringt die Ente auf 80 km/h, die Polizei im Nacken."_cp,
              ""_cp,
              "An der einen Ausfahrt fährt sie ab, an der nächsten Auffahrt gleich wieder auf,"_cp,
              "mit 100 km/h und mehr. Dann reißt sie völlig unerwartet das Steuer herum und"_cp,
              "biegt in eine weitere Ausfahrt ein."_cp},
     .ending = E::Continue,
     .waits = 2,
     .next = S::NearMiss},

    {.id = S::NearMiss,
     .body = {"Die Polizei ist nur noch zehn Meter hinter euch. Die Omi lenkt scharf ein, die"_cp,
              "Ente kippt fast um und entgeht mit kreischenden Reifen knapp einem Lastwagen."_cp,
              ""_cp,
              "Wieder fallen Schüsse. Das kann noch böse enden ..."_cp,
              ""_cp,
              "Aber die alte Dame lässt sich nicht aus der Ruhe bringen."_cp},
     .ending = E::Continue,
     .waits = 2,
     .next = S::Bear},

    {.id = S::Bear,
     .body = {"Dann biegt die Omi in einen holprigen Waldweg ein. Die Ente hüpft über"_cp,
              "Wurzeln und Schlaglöcher. Die Polizei ist außer Sicht, doch ihre Sirenen hörst"_cp,
              "du noch immer. Ein Blick auf die Tankanzeige verheißt nichts Gutes: Das Benzin"_cp,
              "reicht höchstens noch für drei Kilometer."_cp,
              ""_cp,
              "Ein großer Bär steht vor euch. Was wollt ihr tun?"_cp,
              ""_cp,
              "1. Überfahren"_cp,
              "2. Ihn um den Weg zur nächsten Tankstelle fragen"_cp},
     .ending = E::Question,
     .prompt = "> "_cp,
     .answers = {{"1"_cp, S::OldLadyObjects}, {"2"_cp, S::BearAnswers}}},

    {.id = S::OldLadyObjects,
     .body = {"Die Omi ist dagegen!!!"_cp},
     .ending = E::Continue,
     .waits = 1,
     .next = S::Bear},

    {.id = S::BearAnswers,
     .body = {"Schüchtern kurbelst du das Fenster herunter: »Äh ... guten Tag, Herr Bär."_cp,
              "Wissen Sie vielleicht, wo hier die nächste Tankstelle ist?«"_cp,
              ""_cp,
              "Der Bär brummt, trottet gemächlich zur Seite und gibt den Weg frei. Mit der"_cp,
              "Tatze deutet er nach vorn: einfach immer geradeaus."_cp},
     .ending = E::Continue,
     .waits = 2,
     .next = S::FillingStation},

    {.id = S::FillingStation,
     .body = {"»Warum helfen Sie mir eigentlich?«, fragst du die Omi. »Ach, in meinem Alter"_cp,
              "erlebt man doch kaum noch etwas Aufregendes«, lacht sie. »Und, wie gefällt"_cp,
              "Ihnen mein Fahrstil?« Du musst zugeben, dass du es ohne sie niemals geschafft"_cp,
              "hättest."_cp,
              ""_cp,
              "Nach etwa fünf Minuten endet der Waldweg an einer Landstraße, und gleich an der"_cp,
              "Einmündung steht eine Tankstelle."_cp,
              ""_cp,
              "Die Omi hält an der Zapfsäule. »Tanken Sie den Wagen voll, aber flott«, sagt"_cp,
              "sie. »Wir haben höchstens zwei Minuten!«"_cp},
     .ending = E::RefuelGame,
     .waits = 2},

    // --- the losing screens ---------------------------------------------------
    {.id = S::Surrender,
     .body = {"Du bleibst stehen und gibst auf. Aus einem Lautsprecher dröhnt eine Stimme:"_cp,
              "»Hände hoch und fünf Schritte vortreten!« Du gehorchst. Kaum hast du den"_cp,
              "fünften Schritt getan, packen dich kräftige Hände, drehen dir die Arme auf den"_cp,
              "Rücken und fesseln dich. Ein Gefangenentransporter bringt dich geradewegs ins"_cp,
              "Hochsicherheitsgefängnis, und dort wirst du die nächsten fünfzehn Jahre"_cp,
              "verbringen."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::RunToStation,
     .body = {"Du rennst los, so schnell dich deine Beine tragen. Dumm nur, dass die nächste"_cp,
              "Tankstelle 30 Kilometer entfernt ist. Schon nach wenigen hundert Metern hat"_cp,
              "dich die Polizei eingeholt, und die Handschellen klicken."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::ClingToRearBar,
     .body = {"Du klammerst dich an der Stange am Heck der Ente fest. Die Fahrerin merkt"_cp,
              "nichts davon, die Polizei dagegen sehr wohl: Sie stoppt die Omi mitten auf der"_cp,
              "Straße. Wie es weitergeht, kannst du dir sicher selbst ausmalen."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::RamRoadblock,
     .body = {"Augen zu und durch! Mit 70 km/h hält die Ente auf die Straßensperre zu und"_cp,
              "kracht mitten hinein: BOOM!"_cp,
              "Blech knirscht, Glas splittert. Als du die Augen wieder öffnest, reißen"_cp,
              "Polizisten schon die Tür auf. Diese Gelegenheit lassen sie sich nicht entgehen."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::AskAboutFlight,
     .body = {"»Sagen Sie, hat Ihr Auto zufällig einen Flugantrieb?«, fragst du die Omi."_cp,
              "»Natürlich nicht, Sie Vollidiot!«, faucht sie zurück."_cp,
              "Dann kracht es."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::CrawlOn,
     .body = {"Im Schritttempo auf eine Straßensperre zuzurollen, kann nicht gut gehen. Sanft"_cp,
              "stupst die Ente gegen einen der Streifenwagen und bleibt stehen."_cp,
              ""_cp,
              "Dem Auto ist nichts passiert, doch du bist umzingelt und wirst abgeführt."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::StraightOnShot,
     .body = {"Du fährst geradeaus weiter, doch die Polizei bleibt dir auf den Fersen. Bei"_cp,
              "90 km/h fallen die ersten Schüsse, und mit einem Knall platzt ein Reifen."_cp,
              ""_cp,
              "Jetzt kann euch niemand mehr helfen."_cp,
              ""_cp,
              "Ihr überlebt zwar, doch auf dich wartet das Gefängnis."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::OldLadyDeadEnd,
     .body = {"»Das ist mein Auto!«, kreischt die Omi. »Ich will es sofort zurückhaben!«"_cp,
              "Sie zerrt am Lenkrad, während du die rechte Ausfahrt nimmst."_cp,
              ""_cp,
              "Doch die Ausfahrt endet in einer Sackgasse, und hinter euch rücken schon die"_cp,
              "Streifenwagen an, mit Blaulicht und heulenden Sirenen."_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::WrongCar,
     .body = {"Du springst in diesen Wagen - doch der Zündschlüssel steckt nicht."_cp,
              ""_cp,
              "Die Polizei nimmt dich fest. Ab mit dir ins Hochsicherheitsgefängnis!"_cp},
     .ending = E::GameOver,
     .waits = 1},

    {.id = S::ExitDeadEnd,
     .body = {"Du nimmst die rechte Ausfahrt, doch sie entpuppt sich als Sackgasse."_cp,
              ""_cp,
              "Wenige Sekunden später ist die Polizei da."_cp},
     .ending = E::GameOver,
     .waits = 1},
}};
// clang-format on

}  // namespace

std::string_view sceneName(SceneId id) {
  switch (id) {
    case S::Opening: return "Opening";
    case S::SideStreet: return "SideStreet";
    case S::Roadblock: return "Roadblock";
    case S::Braking: return "Braking";
    case S::OtherCarriageway: return "OtherCarriageway";
    case S::CarPuzzle: return "CarPuzzle";
    case S::PuzzleSolved: return "PuzzleSolved";
    case S::StolenCar: return "StolenCar";
    case S::TyreShot: return "TyreShot";
    case S::RearMirror: return "RearMirror";
    case S::WhoIsIt: return "WhoIsIt";
    case S::OldLadyRescue: return "OldLadyRescue";
    case S::NearMiss: return "NearMiss";
    case S::Bear: return "Bear";
    case S::OldLadyObjects: return "OldLadyObjects";
    case S::BearAnswers: return "BearAnswers";
    case S::FillingStation: return "FillingStation";
    case S::Surrender: return "Surrender";
    case S::RunToStation: return "RunToStation";
    case S::ClingToRearBar: return "ClingToRearBar";
    case S::RamRoadblock: return "RamRoadblock";
    case S::AskAboutFlight: return "AskAboutFlight";
    case S::CrawlOn: return "CrawlOn";
    case S::StraightOnShot: return "StraightOnShot";
    case S::OldLadyDeadEnd: return "OldLadyDeadEnd";
    case S::WrongCar: return "WrongCar";
    case S::ExitDeadEnd: return "ExitDeadEnd";
  }
  return {};
}

const Scene& scene(SceneId id) {
  return kScenes[static_cast<std::size_t>(id)];
}

std::span<const Scene> allScenes() {
  return kScenes;
}

}  // namespace kavrek
