/*
 * Offers a finished mission's run to the board and shows how the sending goes. submitOffered,
 * submitAsked and drawSubmitOffer serve the ending, while showSubmission runs its own loop of
 * frames: it asks for a name if there is none, hands the run to the session's Submissions once,
 * then redraws the latest verdict each frame until the player leaves. verdictLines and brokenLines
 * turn that verdict into lines that fit the menu.
 */
#include "app/SubmitScreen.h"

#include "app/Menu.h"
#include "app/NameEntry.h"
#include "app/Names.h"
#include "app/Submissions.h"
#include "window/KeyMap.h"
#include "window/Screens.h"

namespace {

// The offer's line, at the ending's foot, below the closing words and the times.
const int submitOfferY = 770;

// What the board's verdict is on the screen: a line or more.
std::vector<std::string> verdictLines(const SubmitVerdict& verdict)
{
    switch (verdict.kind) {
    case SubmitVerdict::sending:
        return {"SENDING THE RUN"};
    case SubmitVerdict::ranked:
        // Rank 0 means the board took the run but gave no usable rank, so no number is shown.
        if (verdict.rank > 0)
            return {"ON THE BOARD", "RANK " + std::to_string(verdict.rank)};
        return {"ON THE BOARD"};
    case SubmitVerdict::there:
        return {"ALREADY ON THE BOARD"};
    case SubmitVerdict::refused:
        return {"THE BOARD REFUSED IT:", verdict.said};
    case SubmitVerdict::unsent:
        return {"THE RUN WAS NOT SENT:", verdict.said};
    default:
        return {verdict.said, "THE RUN WAITS, AND GOES", "AT THE NEXT START"};
    }
}

// A long line broken between words, each piece short enough for the screen.
std::vector<std::string> brokenLines(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    std::string line, word;
    auto flush = [&] {
        if (!line.empty())
            lines.push_back(line);
        line.clear();
    };
    // The loop runs one step past the end so that the last word, with no space after it, is placed
    // too.
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != ' ') {
            word += text[at];
            if (word.size() < width)
                continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width)
            flush();
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    }
    flush();
    return lines;
}

}

bool submitOffered(const Session& session, const Game& game)
{
    return session.link && session.link->set() && !session.folder.empty() && game.missionComplete &&
           closingWordsShown(game);
}

bool submitAsked(const SDL_Event& event, const KeyMap& keys)
{
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != SDLK_s)
        return false;
    // S given to some other action, such as up, still counts as the offer's key.
    const Action action = actionOf(keys, SDLK_s);
    return action != Action::start && action != Action::quit && action != Action::mute && action != Action::fullscreen;
}

void drawSubmitOffer(const Game& game)
{
    drawScreenLine("S SUBMIT TO THE BOARD", submitOfferY, game);
}

Next showSubmission(Session& session)
{
    Menu menu;
    menu.heading = "THE BOARD";
    menu.chosen = -1;
    // Submissions wants the bare file name, as it adds the folder itself. Without a slash, rfind
    // gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    const std::string file = session.submitting.substr(session.submitting.rfind('/') + 1);
    session.submitting.clear();
    // A name first, where the player has none yet.
    NameEntry entry;
    bool naming = session.front.chosen().name.empty();
    bool sent = false;
    session.front.settlePad();
    for (;;) {
        // `sent` holds this to one submit however many frames follow. It is set even when submit
        // fails, since latest() then carries the reason to the screen.
        if (!naming && !sent) {
            session.submissions.submit(file, session.front.chosen().name);
            sent = true;
        }
        session.submissions.update();
        for (MenuPress press; (press = session.front.menuPress(naming)).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (!naming) {
                if (press.kind == MenuPress::back || press.kind == MenuPress::choose)
                    return Next::title;
                continue;
            }
            const NameEntry::Result result = entry.take(press);
            // Leaving at the name comes before any submit, so no marker is written and the run
            // does not wait to be sent.
            if (result == NameEntry::left)
                return Next::title;
            if (result == NameEntry::kept) {
                session.front.useName(entry.typed);
                naming = false;
            }
        }
        if (naming) {
            menu.lines = {"YOUR NAME ON THE BOARD:", entry.shown()};
            menu.foot = menuFoot({"ENTER SEND", menuBackKey});
        } else {
            // The lines are set afresh each frame, because the verdict can change between frames
            // and the pieces below are appended.
            menu.lines = {"AS " + shownName(session.front.chosen().name), ""};
            const SubmitVerdict& verdict = session.submissions.latest();
            for (const std::string& line : verdictLines(verdict))
                for (const std::string& piece : brokenLines(line, 34))
                    menu.lines.push_back(piece);
            menu.foot = menuFoot({menuBackKey});
        }
        drawMenu(menu, session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
