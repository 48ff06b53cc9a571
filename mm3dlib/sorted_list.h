#ifndef MM3D_SORTED_LIST_H
#define MM3D_SORTED_LIST_H

#include <vector>

// Vectors kept in ascending order by the element type's operator< so that entries can be found
// by binary search. Equal elements stay in the order they were inserted. The order holds only
// while elements are added with insert_sorted and no key field is changed in place.
//
// The element type needs const member (or free) operator== and operator< on const references.

template <typename T>
class sorted_list : public std::vector<T>
{
public:
    sorted_list() {}
    virtual ~sorted_list() {}

    // Inserts a copy of x after every element that does not sort after it.
    void insert_sorted(const T& x)
    {
        if (this->empty() || this->back() < x)
        {
            this->push_back(x);
            return;
        }
        auto it = this->begin();
        while (it != this->end() && !(x < *it))
            ++it;
        this->insert(it, x);
    }

    // Binary search for an element equal to x; on success writes its position to index.
    // With several equal elements, any one of them may be found. index is untouched on failure.
    bool find_sorted(const T& x, unsigned int& index) const
    {
        int lo = 0;
        int hi = static_cast<int>(this->size()) - 1;
        int mid = hi / 2;
        while (lo <= hi)
        {
            const T& e = (*this)[mid];
            if (e == x)
            {
                index = static_cast<unsigned int>(mid);
                return true;
            }
            if (e < x)
                lo = mid + 1;
            else
                hi = mid - 1;
            mid = (lo + hi) / 2;
        }
        return false;
    }
};

// The same for a vector of pointers, ordered by the objects pointed to. The list does not own
// the objects: copying or destroying it copies or destroys only the pointers.
template <typename T>
class sorted_ptr_list : public std::vector<T>
{
public:
    sorted_ptr_list() {}
    sorted_ptr_list(const sorted_ptr_list& other) : std::vector<T>(other) {}
    sorted_ptr_list& operator=(const sorted_ptr_list& other)
    {
        std::vector<T>::operator=(other);
        return *this;
    }
    virtual ~sorted_ptr_list() {}

    void insert_sorted(const T& x)
    {
        if (this->empty() || *this->back() < *x)
        {
            this->push_back(x);
            return;
        }
        auto it = this->begin();
        while (it != this->end() && !(*x < **it))
            ++it;
        this->insert(it, x);
    }

    bool find_sorted(const T& x, unsigned int& index) const
    {
        int lo = 0;
        int hi = static_cast<int>(this->size()) - 1;
        int mid = hi / 2;
        while (lo <= hi)
        {
            const T& e = (*this)[mid];
            if (*e == *x)
            {
                index = static_cast<unsigned int>(mid);
                return true;
            }
            if (*e < *x)
                lo = mid + 1;
            else
                hi = mid - 1;
            mid = (lo + hi) / 2;
        }
        return false;
    }
};

#endif
