#pragma once
// The program's singly linked list: a count, a head and a tail. It serves as a list (Prepend,
// Append, walk with an iterator, RemoveAt) and as a stack (Prepend, GetHead, RemoveHead, Pop).
// The list owns its nodes and the element copies in them, never what pointer elements point
// to: owners of pointees delete them before they empty the list.
//
// The usual walk:
//   for (SinglyLinkedListIterator<T> it = list.Begin(); !it.IsAtEnd(); ++it) ... list.GetAt(it)
// RemoveAt leaves its iterator at the end, not on the successor: to remove while walking, take
// a copy of the iterator, advance the walker, then remove at the copy.

template <typename T>
class SinglyLinkedList;

template <typename T>
class SinglyLinkedListNode {
public:
    explicit SinglyLinkedListNode(const T& value) : mValue(value) {}
    virtual ~SinglyLinkedListNode() = default;

    T mValue;
    SinglyLinkedListNode* mNext = nullptr;
};

template <typename T>
class SinglyLinkedListIterator {
public:
    SinglyLinkedListIterator() = default;
    explicit SinglyLinkedListIterator(const SinglyLinkedList<T>& list) : mNode(list.mHead) {}

    SinglyLinkedListIterator& operator=(const SinglyLinkedList<T>& list) {
        mNode = list.mHead;
        return *this;
    }

    // At the end it stays at the end.
    SinglyLinkedListIterator& operator++() {
        if (mNode)
            mNode = mNode->mNext;
        return *this;
    }

    bool IsAtEnd() const { return mNode == nullptr; }

private:
    friend class SinglyLinkedList<T>;
    SinglyLinkedListNode<T>* mNode = nullptr;
};

// Logs a Pop of an empty stack, which is a caller's imbalance.
void ReportPopOfEmptyList();

template <typename T>
class SinglyLinkedList {
public:
    using Node = SinglyLinkedListNode<T>;
    using Iterator = SinglyLinkedListIterator<T>;

    SinglyLinkedList() = default;
    SinglyLinkedList(const SinglyLinkedList&) = delete;
    SinglyLinkedList& operator=(const SinglyLinkedList&) = delete;
    virtual ~SinglyLinkedList() { RemoveAll(); }

    // The stack's push.
    SinglyLinkedList& Prepend(const T& value) {
        Node* node = new Node(value);
        if (mCount != 0) {
            node->mNext = mHead;
            mHead = node;
        } else {
            mHead = mTail = node;
        }
        ++mCount;
        return *this;
    }

    SinglyLinkedList& Append(const T& value) {
        Node* node = new Node(value);
        if (mCount == 0) {
            mHead = mTail = node;
        } else {
            mTail->mNext = node;
            mTail = node;
        }
        ++mCount;
        return *this;
    }

    T* GetHead() { return mHead ? &mHead->mValue : nullptr; }
    T* GetTail() { return mTail ? &mTail->mValue : nullptr; }

    SinglyLinkedList& RemoveHead() {
        Iterator head = Begin();
        return RemoveAt(head);
    }

    // Copies the head's value and removes the head. An empty list logs the imbalance and
    // yields a default value instead of reading a missing node.
    T Pop() {
        if (!mHead) {
            ReportPopOfEmptyList();
            return T{};
        }
        T value = mHead->mValue;
        RemoveHead();
        return value;
    }

    // Removes the node at position and puts position at the end. A position at the end, or on
    // a node that is not in this list, changes nothing.
    SinglyLinkedList& RemoveAt(Iterator& position) {
        Node* target = position.mNode;
        if (!target)
            return *this;
        Node* previous = nullptr;
        Node* node = mHead;
        while (node && node != target) {
            previous = node;
            node = node->mNext;
        }
        if (!node)
            return *this;
        if (!node->mNext)
            mTail = previous;
        if (previous)
            previous->mNext = node->mNext;
        else
            mHead = node->mNext;
        delete node;
        --mCount;
        position.mNode = nullptr;
        return *this;
    }

    SinglyLinkedList& RemoveAll() {
        while (mCount != 0)
            RemoveHead();
        mHead = mTail = nullptr;
        return *this;
    }

    Iterator Begin() const { return Iterator(*this); }

    T* GetAt(const Iterator& position) const {
        return position.mNode ? &position.mNode->mValue : nullptr;
    }

    int GetCount() const { return mCount; }

private:
    friend class SinglyLinkedListIterator<T>;

    int mCount = 0;
    Node* mHead = nullptr;
    Node* mTail = nullptr;
};
