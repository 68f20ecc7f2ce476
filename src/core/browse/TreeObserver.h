#pragma once
// Notifications around every change to the catalog tree, so that an item model over it can call
// beginInsertRows / endInsertRows and their kin at the right moments instead of resetting.
//
// Rows count in the children of Parent; Parent nullptr means the top-level nodes. A before-call
// ("AboutTo...") sees the tree exactly as it was, the matching after-call sees it changed. Nodes
// named in AboutToRemove (and their descendants) stay valid until Removed is raised and are freed
// before it. Node pointers never change otherwise: a moved or renamed node keeps its address.
//
// Observers are called on the thread that changes the tree, in subscription order. They must not
// change the tree, nor subscribe or unsubscribe, from inside a call.

#include "core/catalog/TreeNode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dexorin {

struct TTreeRows {
    const TTreeNode* Parent = nullptr; // nullptr: the top level
    std::size_t First = 0;
    std::size_t Last = 0; // inclusive
    friend bool operator==(const TTreeRows&, const TTreeRows&) = default;
};

// Every call has an empty default, so an observer implements only what it needs.
class ITreeObserver {
public:
    virtual ~ITreeObserver() = default;
    virtual void AboutToInsert(const TTreeRows& /*rows*/) {}
    virtual void Inserted(const TTreeRows& /*rows*/) {}
    virtual void AboutToRemove(const TTreeRows& /*rows*/) {}
    virtual void Removed(const TTreeRows& /*rows*/) {}
    // from's rows go to the children of to, before the row toRow as counted before the move (the
    // convention of QAbstractItemModel::beginMoveRows). A move to the same place is never raised.
    virtual void AboutToMove(const TTreeRows& /*from*/, const TTreeNode* /*to*/, std::size_t /*toRow*/) {}
    virtual void Moved(const TTreeRows& /*from*/, const TTreeNode* /*to*/, std::size_t /*toRow*/) {}
    // node's caption (Text) changed; raised after the change, before the node moves to its new
    // sorted place.
    virtual void CaptionChanged(const TTreeNode* /*node*/) {}
    // The whole tree is about to be replaced (New, Open); every node pointer dies before Reset.
    virtual void AboutToReset() {}
    virtual void Reset() {}
};

// The observers of one tree. Not owning: an observer unsubscribes before it dies.
class TTreeObservers {
public:
    void Subscribe(ITreeObserver* observer)
    {
        if (observer && std::find(m_list.begin(), m_list.end(), observer) == m_list.end())
            m_list.push_back(observer);
    }
    void Unsubscribe(ITreeObserver* observer) { std::erase(m_list, observer); }

    template <typename Call>
    void Notify(Call&& call) const
    {
        for (ITreeObserver* o : m_list)
            call(*o);
    }

private:
    std::vector<ITreeObserver*> m_list;
};

} // namespace dexorin
