/*
 * Links nodes and data objects in pairs: a node owns its children and shows at most one object,
 * and attach keeps the node's object_ and the object's tree_node_ pointing at each other. A
 * destroyed node detaches first, so no object keeps a pointer to it.
 */
#include "objects/object_tree.h"

#include "objects/nv_generic_vekta_object.h"

namespace objects {

namespace {
bool tree_feature = true;
}

bool tree_feature_on() { return tree_feature; }
void set_tree_feature(bool on) { tree_feature = on; }

object_tree_node::object_tree_node(QString node_text, object_tree* tree, object_tree_node* parent)
    : text(std::move(node_text)), tree_(tree), parent_(parent)
{
}

object_tree_node::~object_tree_node()
{
    attach(nullptr);
}

object_tree_node* object_tree_node::add_child(const QString& child_text)
{
    children_.push_back(std::make_unique<object_tree_node>(child_text, tree_, this));
    return children_.back().get();
}

void object_tree_node::attach(nv_generic_vekta_object* object)
{
    // Attaching the same object again changes nothing.
    if (object_ == object)
        return;
    if (object_ && object_->tree_node_ == this)
        object_->tree_node_ = nullptr;
    object_ = object;
    if (object) {
        if (object->tree_node_)
            object->tree_node_->object_ = nullptr;
        object->tree_node_ = this;
    }
}

}  // namespace objects
