/*
 * Holds a body model built from data-file header words (BuildSegments) or from a joint-number list
 * (SetJointNumbers), and can then rename its joints from the "jnames" file. Both builders end in
 * UpdateDerived, which keeps the joint-number list as long as the joint count and cuts any surplus
 * names. LoadJointNames maps each joint's number to a 1-based line of that file, so it depends on
 * the number list being set first. BuildSegments rebuilds the whole segment list from scratch.
 */
#include "model/BodyModel.h"

#include "model/DefFile.h"
#include "support/AppPaths.h"
#include "support/FixStr.h"

#include <algorithm>

std::string BODY_MODEL::GetJointName(int index) const {
    if (index < 0) return "FixedPt";
    if (index >= m_nJoints) return "C.G.";
    // The name list can be shorter than the joint count, because UpdateDerived only shortens it; a
    // joint without a name reads as empty.
    return std::size_t(index) < m_strJointNames.size() ? m_strJointNames[std::size_t(index)]
                                                       : std::string();
}

std::string BODY_MODEL::GetSegmentName(int index) const {
    const tagSEGMENT* s = GetSegment(index);
    return s ? s->m_strName : std::string();
}

tagSEGMENT* BODY_MODEL::GetSegment(int index) const {
    if (index < 0 || index >= m_cSegments.GetSize()) return nullptr;
    return static_cast<tagSEGMENT*>(m_cSegments.GetAt(index));
}

int BODY_MODEL::LoadJointNames() {
    CStringArray names;
    if (!ReadFirstTokens(GetAppFile("jnames"), names)) return 0;
    // This check comes before the clear, so a file of fewer than 40 lines leaves the old names in
    // place.
    if (names.size() < 40) return 0;
    m_strJointNames.clear();
    for (int j = 0; j < m_nJoints; ++j) {
        const int32_t number = j < m_iJointNums.GetSize() ? m_iJointNums[j] : 0;
        if (number < 1 || std::size_t(number) > names.size()) return 0;
        m_strJointNames.push_back(names[std::size_t(number - 1)]);
    }
    return 1;
}

int BODY_MODEL::BuildSegments(const INT_ARRAY& h) {
    if (h.GetSize() < kHeaderWords) return 0;
    const int32_t joints = h[kJointCountWord];
    // Both checks run before any member changes, so a rejected header leaves the model as it was.
    if (joints < 0 || joints > kMaxJoints) return 0;

    m_nJoints = joints;
    m_strTitle = CFixStr(static_cast<const char*>(h.GetPtr(kTitleByte)), kTitleWidth).c_str();
    m_strJointNames.clear();
    for (int j = 1; j <= joints; ++j)
        m_strJointNames.push_back("Joint" + std::to_string(j));

    m_cSegments.DeleteAll();
    // Clamping to 0 .. 50 keeps the pair words within 142 .. 191, all inside the kHeaderWords
    // checked above.
    const int pairs = std::clamp<int32_t>(h[kPairCountWord], 0, kMaxPairs);
    for (int n = 0; n < pairs; ++n) {
        const uint32_t word = uint32_t(h[kFirstPairWord + n]);
        // Only the two low bytes hold joints. For example, word 0x0305 gives p = 5 and q = 3,
        // which makes a segment from joint 5 to joint 3.
        const uint8_t p = uint8_t(word & 0xFF), q = uint8_t((word >> 8) & 0xFF);
        if (p == 0 || q == 0 || p == q) continue;
        auto* s = new tagSEGMENT;
        // The numbering counts only accepted pairs, so skipped pairs leave no gaps in the "Seg"
        // numbers.
        s->m_strName = "Seg" + std::to_string(m_cSegments.GetSize() + 1);
        s->m_nFirstJoint = std::max(p, q);
        s->m_nSecondJoint = std::min(p, q);
        s->m_iReversed = 1;
        m_cSegments.Add(s);
    }
    UpdateDerived();
    return 1;
}

void BODY_MODEL::SetJointNumbers(const INT_ARRAY& numbers) {
    m_iJointNums = numbers;
    m_nJoints = std::min<int>(numbers.GetSize(), kMaxJoints);
    UpdateDerived();
}

void BODY_MODEL::UpdateDerived() {
    // Entries from the old list size on get their own 1-based index. Growing a 2-entry list to 4
    // joints sets entries 2 and 3 to 3 and 4.
    if (m_iJointNums.GetSize() != m_nJoints) {
        INT_ARRAY numbers(m_nJoints);
        numbers.CopyFrom(m_iJointNums);
        for (int j = m_iJointNums.GetSize(); j < m_nJoints; ++j)
            numbers[j] = j + 1;
        m_iJointNums = numbers;
    }
    if (m_strJointNames.size() > std::size_t(m_nJoints))
        m_strJointNames.resize(std::size_t(m_nJoints));
}
