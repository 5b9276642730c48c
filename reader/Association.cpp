// reader/Association.cpp: the reader as the desktop's default application for text
// files (its desktop entry and the text/plain line of mimeapps.list), and back.
#include <cstdio>
#include <string>

#include "platform/Codec.h"
#include "platform/MimeApps.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

namespace {

// "FILE": "TXT" 1 while associated; what was there before: "P_OPEN" the desktop
// entry's bytes ("" for none), "P_OPEN_DOC" the text/plain line ("" for none), and
// "P_MADE" what the association made (mimeapps::kMade... flags).
constexpr std::u16string_view kSection = u"FILE";

void SayWhy(const std::string& strWhy) {
    std::fprintf(stderr, "tatebon: %s\n", strWhy.c_str());
}

// Runs where the profile is kept: the previous values must outlive the run.
bool CanKeepPrevious() {
    if (IsAppProfileKept()) return true;
    SayWhy("the association needs a written profile (--write-profile)");
    return false;
}

}  // namespace

void CTatebonView::AddAssociationCommands() {
    m_commands.Add(
        ID_ASSOCIATE_TXT, [this] { OnAssociate(); },
        [](CCmdUI& ui) { ui.SetCheck(GetProfileInt(kSection, u"TXT", 0) != 0); });
}

void CTatebonView::OnAssociate() {
    if (GetProfileInt(kSection, u"TXT", 0) == 0)
        Associate();
    else
        UndoAssociation();
}

void CTatebonView::Associate() {
    if (m_host.MessageBox(u"txtファイルにTatebonを関連づけます。\nよろしいですか？",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!CanKeepPrevious()) return;
    const auto fail = [this](const std::string& strWhy) {
        m_host.MessageBox(u"関連づけできません。\n" + Utf8ToUtf16(strWhy), MB_OK | MB_ICONWARNING);
    };
    auto planned = mimeapps::PlanAssociate(m_host.GetProgramPath());
    if (const auto* pFailure = std::get_if<mimeapps::Failure>(&planned))
        return fail(pFailure->Text());
    const mimeapps::Plan& plan = std::get<mimeapps::Plan>(planned);

    // What was there is on disk before either file changes.
    if (plan.strPrevEntry) WriteProfileString(kSection, u"P_OPEN", Utf8ToUtf16(*plan.strPrevEntry));
    if (plan.strPrevLine) {
        WriteProfileString(kSection, u"P_OPEN_DOC", Utf8ToUtf16(*plan.strPrevLine));
        WriteProfileInt(kSection, u"P_MADE", static_cast<int>(plan.nMade));
    }
    if (!AppProfile().Flush())
        return fail("the profile " + AppProfile().Path() + " was not written");
    std::string strWhy;
    if (!mimeapps::Apply(plan, strWhy)) return fail(strWhy);
    WriteProfileInt(kSection, u"TXT", 1);
    m_host.MessageBox(u"もう一度選択すると関連づけを解除します", MB_OK | MB_ICONINFORMATION);
}

void CTatebonView::UndoAssociation() {
    if (m_host.MessageBox(u"関連づけを以前の設定に戻します。\nよろしいですか？",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!CanKeepPrevious()) return;
    const std::string strPrevEntry = Utf16ToUtf8(GetProfileString(kSection, u"P_OPEN", u""));
    const std::string strPrevLine = Utf16ToUtf8(GetProfileString(kSection, u"P_OPEN_DOC", u""));
    const unsigned nMade = static_cast<unsigned>(GetProfileInt(kSection, u"P_MADE", 0)) &
                           (mimeapps::kMadeFile | mimeapps::kMadeGroup | mimeapps::kMadeNewline);
    // Failures keep "TXT" at 1, so that the command can be tried again; like the rest
    // of the restore they show nothing.
    auto planned = mimeapps::PlanUndo(m_host.GetProgramPath(), strPrevEntry, strPrevLine, nMade);
    if (const auto* pFailure = std::get_if<mimeapps::Failure>(&planned))
        return SayWhy(pFailure->Text());
    std::string strWhy;
    if (!mimeapps::Apply(std::get<mimeapps::Plan>(planned), strWhy)) return SayWhy(strWhy);
    WriteProfileInt(kSection, u"TXT", 0);
}
