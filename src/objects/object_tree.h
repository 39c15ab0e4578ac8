#pragma once
// The node bookkeeping of object trees. The tree itself belongs to a host program that
// shows objects in a tree view; Tracto has none, so its objects never get a node.

#include <QString>

#include <memory>
#include <vector>

namespace objects {

class nv_generic_vekta_object;
class object_tree;

class object_tree_node {
public:
    explicit object_tree_node(QString text = QString(), object_tree* tree = nullptr,
                              object_tree_node* parent = nullptr);
    ~object_tree_node();
    object_tree_node(const object_tree_node&) = delete;
    object_tree_node& operator=(const object_tree_node&) = delete;

    QString text;

    // The tree this node belongs to; null for a loose node.
    object_tree* tree() const { return tree_; }
    object_tree_node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<object_tree_node>>& children() const { return children_; }
    object_tree_node* add_child(const QString& child_text);

    // The object shown by this node. Attaching keeps both sides in step: the object's
    // previous node and this node's previous object let go of each other.
    nv_generic_vekta_object* object() const { return object_; }
    void attach(nv_generic_vekta_object* object);

private:
    object_tree* tree_;
    object_tree_node* parent_;
    std::vector<std::unique_ptr<object_tree_node>> children_;
    nv_generic_vekta_object* object_ = nullptr;
};

// A tree of nodes under an invisible root.
class object_tree {
public:
    object_tree() : root_(QString(), this) {}
    object_tree_node& root() { return root_; }

private:
    object_tree_node root_;
};

// Whether objects add themselves to trees (on from start-up).
bool tree_feature_on();
void set_tree_feature(bool on);

}  // namespace objects
