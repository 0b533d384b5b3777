#pragma once
// The object database's list of object pointers: nodes linked both ways, removal by value as
// the main operation, since objects leave in any order. The list owns its nodes, never the
// objects. Every removal first walks from the head to make sure the node is one of ours, so a
// stale or foreign node changes nothing.
//
// The walk: for (auto* node = list.GetHead(); node; node = next) { next = node->mNext; ... }
// RemoveAt clears the iterator, so a walker that removes takes the next node first.

template <typename T>
struct DoublyLinkedListNode {
    T mValue;
    DoublyLinkedListNode* mNext = nullptr; // toward the tail
    DoublyLinkedListNode* mPrev = nullptr; // toward the head
};

template <typename T>
class DoublyLinkedList {
public:
    using Node = DoublyLinkedListNode<T>;
    using Iterator = Node*; // null at the end

    DoublyLinkedList() = default;
    DoublyLinkedList(const DoublyLinkedList&) = delete;
    DoublyLinkedList& operator=(const DoublyLinkedList&) = delete;
    ~DoublyLinkedList() { RemoveAll(); }

    DoublyLinkedList& Append(const T& value) {
        Node* node = new Node{value};
        if (mTail) {
            node->mPrev = mTail;
            mTail->mNext = node;
        } else {
            mHead = node;
        }
        mTail = node;
        ++mCount;
        return *this;
    }

    DoublyLinkedList& Prepend(const T& value) {
        Node* node = new Node{value};
        if (mHead) {
            node->mNext = mHead;
            mHead->mPrev = node;
        } else {
            mTail = node;
        }
        mHead = node;
        ++mCount;
        return *this;
    }

    // The first node from the head holding value, or null.
    Iterator Find(const T& value) const {
        for (Node* node = mHead; node; node = node->mNext) {
            if (node->mValue == value)
                return node;
        }
        return nullptr;
    }

    // Removes the first node holding value; an absent value changes nothing.
    DoublyLinkedList& Remove(const T& value) {
        if (Node* node = Find(value))
            Detach(node);
        return *this;
    }

    // Removes the iterator's node and clears the iterator; a null iterator changes nothing.
    void RemoveAt(Iterator& position) {
        if (!position)
            return;
        if (Contains(position))
            Detach(position);
        position = nullptr;
    }

    void RemoveHead() {
        if (mHead)
            Detach(mHead);
    }

    void RemoveAll() {
        while (mHead)
            Detach(mHead);
    }

    Iterator GetHead() const { return mHead; }
    Iterator GetTail() const { return mTail; }
    int GetCount() const { return mCount; }

private:
    bool Contains(const Node* target) const {
        for (const Node* node = mHead; node; node = node->mNext) {
            if (node == target)
                return true;
        }
        return false;
    }

    void Detach(Node* node) {
        if (node->mNext)
            node->mNext->mPrev = node->mPrev;
        else
            mTail = node->mPrev;
        if (node->mPrev)
            node->mPrev->mNext = node->mNext;
        else
            mHead = node->mNext;
        delete node;
        --mCount;
    }

    int mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};
